// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/filters_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "filters/filter_host.h"

namespace lexmira {

namespace {

// Shows filter records in a read-only grid, one row per record. The constructor sets up the
// columns once, and ShowFilters can then be called repeatedly to replace the rows and fit the
// columns to the new contents. The width table below fixes the number of columns as well as their
// least widths, so the header labels and the field list in ShowFilters must keep the same count
// and order.
constexpr int kMinimumWidth = 345;
constexpr int kMinimumHeight = 216;
constexpr std::array<int, 5> kColumnWidths = {64, 64, 64, 64, 385};

}  // namespace

TdlgFilters::TdlgFilters() : QDialog(nullptr) {
  setObjectName(QStringLiteral("dlgFilters"));
  setWindowTitle(QStringLiteral("Filters"));
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  // Opens 690 pixels wide, against 641 for the five column widths together.
  resize(kMinimumWidth * 2, kMinimumHeight);

  grid_ = new QTableWidget(0, static_cast<int>(kColumnWidths.size()), this);
  grid_->setObjectName(QStringLiteral("FilterGrid"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("Номер"), QStringLiteral("Име"),
                                    QStringLiteral("Описание"), QStringLiteral("Автор"),
                                    QStringLiteral("е-поща")});
  for (std::size_t i = 0; i < kColumnWidths.size(); ++i) {
    grid_->setColumnWidth(static_cast<int>(i), kColumnWidths[i]);
  }
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);

  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("BitBtn1"));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_, 1);
  layout->addWidget(close, 0, Qt::AlignRight);
}

void TdlgFilters::ShowFilters(const std::vector<FilterRecord>& filters) {
  // Surplus rows from an earlier, longer list are removed here; an empty list leaves only the
  // header.
  grid_->setRowCount(static_cast<int>(filters.size()));
  for (std::size_t row = 0; row < filters.size(); ++row) {
    const FilterRecord& f = filters[row];
    int column = 0;
    for (const std::u16string* text : {&f.number, &f.name, &f.description, &f.author, &f.email}) {
      // The table owns its items and deletes the one it replaces.
      grid_->setItem(static_cast<int>(row), column++,
                     new QTableWidgetItem(QString::fromStdU16String(*text)));
    }
  }
  // Wide enough for what the columns hold, never narrower than their design widths.
  grid_->resizeColumnsToContents();
  for (std::size_t i = 0; i < kColumnWidths.size(); ++i) {
    const int column = static_cast<int>(i);
    // With a design width of 64, contents needing 120 give 120 and contents needing 40 give 64.
    // Fitting to the contents first lets a column shrink again after an earlier, wider list.
    grid_->setColumnWidth(column, std::max(grid_->columnWidth(column), kColumnWidths[i]));
  }
}

}  // namespace lexmira
