// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/options_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/message_box.h"
#include "app/settings.h"
#include "base/encoding.h"
#include "engine/engine_state.h"
#include "filters/interface_language.h"
#include "integration/word/word_button.h"

namespace lexmira {

namespace {

// Builds the options dialog and keeps its sliders, the labels beside them and the engine in step.
// Each show copies the stored settings into the sliders; after that, slider changes run the two
// change handlers, which rewrite the labels, and the complexity handler also passes its value to
// the engine. Nothing here writes to the settings: the buttons only set the dialog's result, and
// the chosen values are read from the sliders through the two accessors. A separate button
// installs the Writer extension and reports the outcome in the interface language.
constexpr int kClientWidth = 298;
constexpr int kClientHeight = 181;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QSlider* MakeBar(QWidget* parent, const char* name, int minimum, int maximum) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setRange(minimum, maximum);
  bar->setTickPosition(QSlider::TicksBelow);
  // With tracking on, valueChanged fires during a drag and not only on release, so the number
  // beside the bar follows the handle.
  bar->setTracking(true);
  return bar;
}

}  // namespace

// CustomizeWindowHint with only the title hint leaves the title bar without a close button. The
// settings are kept by reference, so they must outlive the dialog.
TEoptionsForm::TEoptionsForm(std::string programDir, const Settings& settings)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      programDir_(std::move(programDir)),
      settings_(settings) {
  setObjectName(QStringLiteral("EoptionsForm"));
  setWindowTitle(QStringLiteral("Настройка на обкръжението"));
  setModal(true);
  setFixedSize(kClientWidth, kClientHeight);

  pageControl_ = new QTabWidget(this);
  pageControl_->setObjectName(QStringLiteral("PageControl"));
  auto* environment = new QWidget;
  environment->setObjectName(QStringLiteral("Environment"));
  pageControl_->addTab(environment, QStringLiteral("Обкръжение"));

  auto* label6 = MakeLabel(this, "Label6", QStringLiteral("Работна директория:"));
  mainDirLabel_ = MakeLabel(this, "MainDirLabel", QString());
  QFont bold = mainDirLabel_->font();
  bold.setBold(true);
  mainDirLabel_->setFont(bold);
  mainDirLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* lTime = MakeLabel(this, "lTime", QStringLiteral("Макс. брой на активни фрагменти - "));
  lSec_ = MakeLabel(this, "lSec", QString());
  timeBar_ = MakeBar(this, "TimeBar", kMinMaxPlans, kMaxMaxPlans);
  auto* label7 = MakeLabel(this, "Label7", QStringLiteral("Сложност на превода    - "));
  lComp_ = MakeLabel(this, "lComp", QString());
  complexBar_ = MakeBar(this, "ComplexBar", kMinComplexity, kMaxComplexity);

  // Each value stands right after its caption; a long directory is cut at the edge rather than
  // squeezing the captions.
  mainDirLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The value's size policy picks the layout, so it has to be set before this is called. An
  // Ignored value (the directory) takes all the spare width after a 4-pixel gap; any other value
  // (the numbers) touches its caption, and the stretch behind it takes the rest.
  const auto row = [](QWidget* caption, QWidget* value) {
    auto* line = new QHBoxLayout;
    line->setSpacing(value->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored ? 4 : 0);
    line->addWidget(caption);
    line->addWidget(value, value->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored ? 1 : 0);
    line->addStretch(value->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored ? 0 : 1);
    return line;
  };
  auto* page = new QVBoxLayout(environment);
  page->setContentsMargins(6, 4, 6, 4);
  page->setSpacing(2);
  // The labels, bars and button were created as children of the dialog; adding them to this layout
  // moves them onto the tab page.
  page->addLayout(row(label6, mainDirLabel_));
  page->addLayout(row(lTime, lSec_));
  page->addWidget(timeBar_);
  page->addLayout(row(label7, lComp_));
  page->addWidget(complexBar_);
  auto* wordButton = new QPushButton(QStringLiteral("Бутон „Преведи“ в LibreOffice Writer"), this);
  wordButton->setObjectName(QStringLiteral("btnWordButton"));
  connect(wordButton, &QPushButton::clicked, this, [this] { InstallWordButtonClick(); });
  page->addWidget(wordButton, 0, Qt::AlignLeft);

  auto* okBtn = new QPushButton(QStringLiteral("Запиши"), this);
  okBtn->setObjectName(QStringLiteral("okBtn"));
  okBtn->setDefault(true);
  auto* cancelBtn = new QPushButton(QStringLiteral("Откажи"), this);
  cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  connect(okBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okBtn);
  buttons->addWidget(cancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  layout->addWidget(pageControl_, 1);
  layout->addLayout(buttons);

  // Connected only after MakeBar has set the ranges: a value moved by setRange would otherwise run
  // the handlers, and so reach the engine, while the dialog is still being built.
  connect(timeBar_, &QSlider::valueChanged, this, [this] { TimeBarChange(); });
  connect(complexBar_, &QSlider::valueChanged, this, [this] { ComplexBarChange(); });
}

void TEoptionsForm::InstallWordButtonClick() {
  const WordButtonResult result = InstallWordButton(programDir_);
  const bool english = InterfaceLanguage.load() == kEnglish;
  if (result.installed) {
    // Writer reads the extension's settings when it starts, the pipe it listens on among them.
    ShowMessageBox(english ? u"The \"Преведи\" button has been added to LibreOffice Writer. It "
                             u"works from Writer's next start: close Writer and open it again."
                           : u"Бутонът „Преведи“ е добавен в LibreOffice Writer. Той ще работи "
                             u"след следващото стартиране на Writer: затворете Writer и го "
                             u"отворете отново.",
                   kInformationMessage, kOkButton);
  } else {
    // The parentheses make the output follow either language's sentence; without them it would be
    // joined to the Bulgarian one alone.
    ShowMessageBox((english ? u"The \"Преведи\" button could not be added to LibreOffice Writer: "
                            : u"Бутонът „Преведи“ не може да бъде добавен в LibreOffice Writer: ") +
                       Utf8ToWide(result.output),
                   kErrorMessage, kOkButton);
  }
}

// Both accessors read the bars and not the settings, so the result is always within the bar's
// range, and after a cancel it is still the tried value until the next show.
int TEoptionsForm::ChosenMaxPlans() const { return timeBar_->value(); }
int TEoptionsForm::ChosenComplexity() const { return complexBar_->value(); }

void TEoptionsForm::showEvent(QShowEvent* event) {
  mainDirLabel_->setText(QString::fromStdString(programDir_));
  mainDirLabel_->setToolTip(mainDirLabel_->text());
  {
    // The handlers run once below, each exactly once, whether or not the value moved.
    const QSignalBlocker blockTime(timeBar_);
    const QSignalBlocker blockComplex(complexBar_);
    // setValue clamps to the bar's range, so a stored number outside it is shown, and handed on,
    // as the nearest limit.
    timeBar_->setValue(settings_.maxPlans);
    complexBar_->setValue(settings_.complexity);
  }
  TimeBarChange();
  // Besides filling the label, this passes the stored complexity to the engine again, replacing a
  // value tried earlier and cancelled.
  ComplexBarChange();
  QDialog::showEvent(event);
}

void TEoptionsForm::TimeBarChange() { lSec_->setText(QString::number(timeBar_->value())); }

void TEoptionsForm::ComplexBarChange() {
  lComp_->setText(QString::number(complexBar_->value()));
  // ApplyComplexity is given no value, so SetComplexity has to come first.
  SetComplexity(complexBar_->value());
  ApplyComplexity();
}

}  // namespace lexmira
