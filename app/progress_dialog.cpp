// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/progress_dialog.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/run_state.h"

namespace lexmira {

namespace {

// Builds a small non-modal window of fixed size that stays on top, with a percentage gauge above a
// single button. Progress comes in through SetGauge and can be read back through Gauge. A click on
// the button runs Interrupt, which sets the shared StopRequested flag and then emits
// InterruptRequested.
constexpr int kClientWidth = 343;
constexpr int kClientHeight = 60;
constexpr int kGaugeWidth = 329;
constexpr int kGaugeHeight = 20;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

}  // namespace

TdlgProgress::TdlgProgress()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("dlgProgress"));
  setWindowTitle(QStringLiteral("Progress"));
  setModal(false);
  setFixedSize(kClientWidth, kClientHeight);

  gauge_ = new QProgressBar(this);
  gauge_->setObjectName(QStringLiteral("Gauge"));
  gauge_->setRange(0, 100);
  gauge_->setValue(0);
  gauge_->setFixedSize(kGaugeWidth, kGaugeHeight);

  bitBtn1_ = new QPushButton(QStringLiteral("Прекъсни"), this);
  bitBtn1_->setObjectName(QStringLiteral("BitBtn1"));
  bitBtn1_->setMaximumSize(kButtonWidth, kButtonHeight);
  connect(bitBtn1_, &QPushButton::clicked, this, &TdlgProgress::Interrupt);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(7, 4, 7, 4);
  layout->setSpacing(4);
  layout->addWidget(gauge_, 0, Qt::AlignHCenter);
  layout->addWidget(bitBtn1_, 0, Qt::AlignHCenter);
}

// QProgressBar ignores a value outside its range, so without the clamp 103 would leave the gauge
// where it stood instead of filling it.
void TdlgProgress::SetGauge(int value) { gauge_->setValue(std::clamp(value, 0, 100)); }

int TdlgProgress::Gauge() const { return gauge_->value(); }

void TdlgProgress::Interrupt() {
  // Set before the signal, so that a directly connected slot already sees the flag raised.
  StopRequested = true;
  emit InterruptRequested();
}

}  // namespace lexmira
