// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/about_form.h"
#include "app/application_messages.h"
#include "app/artwork.h"
#include "app/dictionary_form.h"
#include "app/filters_form.h"
#include "app/logs.h"
#include "app/message_box.h"
#include "app/my_words_form.h"
#include "app/options_form.h"
#include "app/plain_text.h"
#include "app/program.h"
#include "app/progress_dialog.h"
#include "app/rich_text_qt.h"
#include "app/run_state.h"
#include "app/script_check.h"
#include "app/start_form.h"
#include "app/translate_interface.h"
#include "app/version.h"
#include "app/window_pick.h"
#include "app/workers.h"
#include "database/data_dir.h"
#include "base/encoding.h"
#include "base/error.h"
#include "engine/engine_state.h"
#include "filters/filter_host.h"
#include "filters/filter_plugin.h"
#include "filters/interface_language.h"
#include "integration/http_server.h"

namespace lexmira {

namespace {

// Sizes are in pixels. The splitter starts with 89 for the source box and 420 - 89 = 331 for the
// panel and output below it.
constexpr int kInputHeight = 89;
constexpr int kSplitterWidth = 3;
constexpr int kPanelHeight = 29;
constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 22;
constexpr int kButtonGap = 1;
constexpr int kRightMargin = 3;
// The least room between the direction box and the load button.
constexpr int kPanelGap = 8;
constexpr int kOutputMinWidth = 393;
constexpr int kOutputMinHeight = 90;
constexpr int kFilterListWidth = 170;
constexpr int kLangComboWidth = 100;
constexpr int kTimerIntervalMs = 300;
// The gauge follows the worker every third tick of 200 ms.
constexpr int kGaugeRefreshMs = 600;
constexpr int kInitialWidth = 640;
constexpr int kInitialHeight = 420;
// How long a notice stays in the status line.
constexpr int kStatusMessageMs = 30000;

// The user manual, in the program directory.
constexpr char kManualFile[] = "manual/index.html";

// The view is copied into a std::u16string first because the Qt conversion takes that type; the
// view itself need not end in a NUL.
QString Q(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)); }

// The language is read afresh at each call, so a text follows a switch made while the program
// runs. A value other than kEnglish counts as Bulgarian here.
bool English() { return InterfaceLanguage.load() == kEnglish; }

// A file-type list as the program writes it ("Text files [*.txt]|*.TXT|…") in the file dialog's
// form, "Text files (*.txt)": the dialog shows the pattern itself, so the name loses its bracketed
// copy, and it matches names in any letter case, so the pattern is written as names mostly are.
// "*.*" stands for every file, names without a dot included.
QStringList DialogFilters(std::u16string_view list) {
  // The parts alternate between name and pattern. Stepping by two and asking for i + 1 drops a
  // name left without a pattern, and the signed index keeps the test right for very short lists.
  const QStringList parts = Q(list).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i];
    // The bracketed copy is cut off when it closes the name and something stands before it. "Text
    // files [*.txt]" with "*.TXT" thus becomes "Text files (*.txt)"; a name without such an ending
    // stays whole.
    if (const qsizetype bracket = name.lastIndexOf(QStringLiteral(" ["));
        bracket > 0 && name.endsWith(QLatin1Char(']'))) {
      name.truncate(bracket);
    }
    QString pattern = parts[i + 1].toLower();
    if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
    filters << name + QStringLiteral(" (") + pattern + QStringLiteral(")");
  }
  return filters;
}

void ShowError(std::u16string_view text) { ShowMessageBox(text, kErrorMessage, kOkButton); }

// The action belongs to owner, which deletes it. The name becomes the object name; an empty
// shortcut leaves the action without a key.
QAction* MakeAction(QObject* owner, const char* name, const QString& caption,
                    const QKeySequence& shortcut = {}) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(QString::fromLatin1(name));
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  return action;
}

// The width is fixed here and the height later, in FormCreate. FormLayout and FitToTexts measure
// one button and use its width for all three, so the widths must stay equal.
QToolButton* MakeSpeedButton(QWidget* parent, const char* name, const QString& hint,
                             QStyle::StandardPixmap icon) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(hint);
  button->setAutoRaise(true);
  button->setIcon(parent->style()->standardIcon(icon));
  button->setFixedWidth(kButtonWidth);
  return button;
}

}  // namespace

// The order of the three steps matters: the menus attach to the text boxes made by
// CreateComponents, and FormCreate uses the tray icon, the splitter, the lists and the language
// action of both. A translation later runs from StartTranslation through a worker thread to
// ShowResult, with queued signals bringing the worker's results back to the window's thread.
TMainForm::TMainForm(Program& program) : program_(program), direction_(kBulgarian) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowIcon(ProgramIcon());
  resize(kInitialWidth, kInitialHeight);
  CreateComponents();
  CreateMenus();
  FormCreate();
}

// The server goes first because its direction callback reads a member of this window. Both threads
// must have ended before their objects are destroyed, since Qt aborts the program when a running
// QThread is deleted. The logs close last, once the threads can no longer write to them.
TMainForm::~TMainForm() {
  server_.reset();
  if (tranThread_ != nullptr) {
    tranThread_->Terminate();
    tranThread_->wait();
  }
  if (loader_ != nullptr) loader_->wait();
  ProgramLogs().CloseLogs();
}

void TMainForm::CreateComponents() {
  QFont arial(QStringLiteral("Arial"));

  // The boxes are made without a parent; adding them to the splitter or to a layout hands them
  // over to the window's widget tree, which deletes them.
  input_ = new QTextEdit;
  input_->setObjectName(QStringLiteral("Input"));
  input_->setFont(arial);
  input_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  panel1_ = new QWidget;
  panel1_->setObjectName(QStringLiteral("Panel1"));
  panel1_->setFixedHeight(kPanelHeight);
  // The panel has no layout object, so its controls are placed by hand. The filter reports each
  // resize to eventFilter, which calls FormLayout; without it the buttons would not follow the
  // right edge.
  panel1_->installEventFilter(this);
  label1_ = new QLabel(QStringLiteral("Filter:"), panel1_);
  label1_->setObjectName(QStringLiteral("Label1"));
  filterList_ = new QComboBox(panel1_);
  filterList_->setObjectName(QStringLiteral("FilterList"));
  label2_ = new QLabel(QStringLiteral("Translate to:"), panel1_);
  label2_->setObjectName(QStringLiteral("Label2"));
  langCombo_ = new QComboBox(panel1_);
  langCombo_->setObjectName(QStringLiteral("LangCombo"));
  langCombo_->addItems({QStringLiteral("Англ / Eng"), QStringLiteral("Бълг / Bulg")});
  // The index plus one is the language number: 0 gives 1, English, and 1 gives 2, Bulgarian. The
  // change handler is not connected yet, so FormCreate copies this choice into TargetLanguage and
  // direction_ itself. Reordering the two entries would break that arithmetic.
  langCombo_->setCurrentIndex(1);
  btnLoad_ =
      MakeSpeedButton(panel1_, "btnLoad", QStringLiteral("Load File"), QStyle::SP_DialogOpenButton);
  btnSave_ =
      MakeSpeedButton(panel1_, "btnSave", QStringLiteral("Save File"), QStyle::SP_DialogSaveButton);
  btnTranslate_ =
      MakeSpeedButton(panel1_, "btnTranslate", QStringLiteral("Translate"), QStyle::SP_ArrowRight);

  output_ = new QTextEdit;
  output_->setObjectName(QStringLiteral("OutPut"));
  output_->setFont(arial);
  output_->setMinimumSize(kOutputMinWidth, kOutputMinHeight);
  output_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  auto* lower = new QWidget;
  auto* lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setContentsMargins(0, 0, 0, 0);
  lowerLayout->setSpacing(0);
  lowerLayout->addWidget(panel1_);
  lowerLayout->addWidget(output_, 1);

  splitter1_ = new QSplitter(Qt::Vertical, this);
  splitter1_->setObjectName(QStringLiteral("Splitter1"));
  splitter1_->setHandleWidth(kSplitterWidth);
  splitter1_->setOpaqueResize(true);
  // Neither half can be dragged down to nothing, so the source box and the tool panel stay
  // reachable.
  splitter1_->setChildrenCollapsible(false);
  splitter1_->addWidget(input_);
  splitter1_->addWidget(lower);
  // Height gained by enlarging the window goes to the lower half; the source box has stretch zero
  // and keeps its height.
  splitter1_->setStretchFactor(1, 1);
  splitter1_->setSizes({kInputHeight, kInitialHeight - kInputHeight});
  setCentralWidget(splitter1_);

  connect(btnLoad_, &QToolButton::clicked, this, &TMainForm::LoadClick);
  connect(btnSave_, &QToolButton::clicked, this, &TMainForm::SaveClick);
  // Text typed into an emptied box has no file behind it.
  connect(input_, &QTextEdit::textChanged, this, [this] {
    // Filling the box from a file also raises this signal. LoadFile therefore sets the format
    // after the text, so that a box emptied on the way does not wipe it out.
    if (input_->document()->isEmpty()) inputFormat_ = PlainTextFormat{};
  });
  connect(btnTranslate_, &QToolButton::clicked, this, &TMainForm::StartTranslation);
  // Both copies change together: the global one for the translation and direction_ for the local
  // server, whose callback loads it when asked.
  connect(langCombo_, &QComboBox::currentIndexChanged, this, [this](int index) {
    TargetLanguage = index + 1;
    direction_ = index + 1;
  });

  trayIcon_ = new QSystemTrayIcon(ProgramIcon(), this);
  trayIcon_->setObjectName(QStringLiteral("CoolTrayIcon1"));
  connect(trayIcon_, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick) RestoreFromTray();
          });
  windowPick_ = new WindowPick(trayIcon_, this);
  // Without a system tray the icon stays hidden, and changeEvent takes that as the sign not to
  // hide a minimised window.
  if (QSystemTrayIcon::isSystemTrayAvailable()) trayIcon_->show();

  timer1_ = new QTimer(this);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setInterval(kTimerIntervalMs);
  // The hook is looked up at each tick, and an unset one is passed over.
  connect(timer1_, &QTimer::timeout, this, [this] {
    if (program_.Options().wordPoll) program_.Options().wordPoll();
  });
  timer1_->start();

  QStatusBar* status = statusBar();
  status->setObjectName(QStringLiteral("StatusLine"));
  status->hide();
  // Qt sends an empty message when a notice times out or is cleared, and that hides the bar again.
  // This is the counterpart of ShowStatus, which shows it.
  connect(status, &QStatusBar::messageChanged, status, [status](const QString& message) {
    if (message.isEmpty()) status->hide();
  });

  // The timer is only prepared here. StartTranslation starts it and StopWaiting stops it, so the
  // gauge is not refreshed while no one waits for a translation.
  gaugeTimer_.setInterval(kGaugeRefreshMs);
  connect(&gaugeTimer_, &QTimer::timeout, this, &TMainForm::RefreshGauge);
}

void TMainForm::CreateMenus() {
  QMenuBar* bar = menuBar();

  auto* extras = bar->addMenu(QStringLiteral("Extras"));
  extras->setObjectName(QStringLiteral("Extras"));
  QAction* options = MakeAction(this, "Options", QStringLiteral("Options"));
  QAction* dictionary = MakeAction(this, "DictionaryMI", QStringLiteral("Dictionary"),
                                   QKeySequence(Qt::CTRL | Qt::Key_D));
  QAction* filters = MakeAction(this, "FiltersMI", QStringLiteral("Filters"));
  QAction* myWords = MakeAction(this, "MyWordsMI", QStringLiteral("My words"));
  extras->addActions({options, dictionary, myWords, filters});

  auto* edit = bar->addMenu(QStringLiteral("Edit"));
  edit->setObjectName(QStringLiteral("Edit"));
  QAction* copy =
      MakeAction(this, "CopyMI", QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
  QAction* paste =
      MakeAction(this, "Paste", QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
  QAction* cut = MakeAction(this, "Cut", QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X));
  QAction* read =
      MakeAction(this, "Read1", QStringLiteral("Read"), QKeySequence(Qt::CTRL | Qt::Key_R));
  edit->addActions({copy, paste, cut, read});

  auto* help = bar->addMenu(QStringLiteral("Help"));
  help->setObjectName(QStringLiteral("Help"));
  QAction* contents = MakeAction(this, "Contents", QStringLiteral("Contents"));
  QAction* news = MakeAction(this, "N6", QStringLiteral("News"));
  QAction* about = MakeAction(this, "About", QStringLiteral("About this product"));
  help->addActions({contents, news, about});

  QAction* webSite = MakeAction(this, "WebSiteMI", QStringLiteral("Web Site"));
  bar->addAction(webSite);
  lng_ = MakeAction(this, "Lng", QStringLiteral("Interface in English"));
  // A menu bar shows an item with an image as the image alone; this one needs its flag and its
  // words, so it sits in the bar's corner as a button for the same action.
  lngButton_ = new QToolButton(bar);
  lngButton_->setObjectName(QStringLiteral("LngButton"));
  lngButton_->setDefaultAction(lng_);
  lngButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  lngButton_->setAutoRaise(true);
  bar->setCornerWidget(lngButton_, Qt::TopRightCorner);

  editPopup_ = new QMenu(this);
  editPopup_->setObjectName(QStringLiteral("EditPopup"));
  // These popup twins carry no shortcuts. Qt treats one key sequence on two active actions as
  // ambiguous and would trigger neither, so Ctrl+C and the rest belong to the Edit menu alone.
  QAction* n1 = MakeAction(this, "N1", QStringLiteral("Copy"));
  QAction* n2 = MakeAction(this, "N2", QStringLiteral("Paste"));
  QAction* n3 = MakeAction(this, "N3", QStringLiteral("Cut"));
  QAction* popupRead = MakeAction(this, "Read", QStringLiteral("Read"));
  editPopup_->addActions({n1, n2, n3, popupRead});
  // One popup serves both boxes. The position arrives in the coordinates of the box's viewport, so
  // the viewport maps it to the screen. The menu's copy, paste and cut find their box through
  // FocusedBox, not through the box captured here.
  for (QTextEdit* box : {input_, output_}) {
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QTextEdit::customContextMenuRequested, this,
            [this, box](const QPoint& at) { editPopup_->popup(box->viewport()->mapToGlobal(at)); });
  }

  connect(options, &QAction::triggered, this, &TMainForm::OptionsClick);
  // The forms are asked for at the click and not kept here, so this connection does not depend on
  // a form existing while the window is being built.
  connect(dictionary, &QAction::triggered, this, [this] { program_.DictionaryForm()->Bring(); });
  connect(filters, &QAction::triggered, this, [this] { program_.FiltersForm()->show(); });
  connect(myWords, &QAction::triggered, this, [this] { program_.MyWordsForm()->Open(); });
  // Each menu action shares its handler with its popup twin, so a change to copy, paste or cut
  // reaches both. Reading is the exception, with a handler of its own for each menu.
  for (QAction* action : {copy, n1})
    connect(action, &QAction::triggered, this, &TMainForm::CopyClick);
  for (QAction* action : {paste, n2})
    connect(action, &QAction::triggered, this, &TMainForm::PasteClick);
  for (QAction* action : {cut, n3})
    connect(action, &QAction::triggered, this, &TMainForm::CutClick);
  connect(read, &QAction::triggered, this, &TMainForm::Read1Click);
  connect(popupRead, &QAction::triggered, this, &TMainForm::ReadClick);
  connect(contents, &QAction::triggered, this, &TMainForm::ContentsClick);
  connect(news, &QAction::triggered, this, &TMainForm::NewsClick);
  connect(about, &QAction::triggered, this, [this] { program_.AboutForm()->exec(); });
  connect(webSite, &QAction::triggered, this, &TMainForm::WebSiteClick);
  connect(lng_, &QAction::triggered, this, [this] { program_.SwitchLanguage(); });
}

// Settings come first because the engine limits and the window place depend on them. The start
// form covers the work that follows, and the stored interface language takes effect near the end,
// just before the captions are rebuilt.
void TMainForm::FormCreate() {
  const StartupOptions& options = program_.Options();
  Settings& settings = program_.UserSettings();
  settings.LoadSettings();
  SetComplexity(settings.complexity);
  SetMaxPlans(settings.maxPlans);
  ApplyComplexity();
  RestorePlace();

  // The hint separates its lines with CR, which is turned into the line feed a Qt tooltip breaks
  // at.
  trayIcon_->setToolTip(Q(PickTrayHint(!English())).replace(QLatin1Char('\r'), QLatin1Char('\n')));

  startForm_ = new TStartForm(this);
  startForm_->show();
  // The event loop is not running yet, so pending events are handled here to give the start form a
  // chance to appear before the thread is held up below.
  QCoreApplication::processEvents();

  // FormLayout centres the buttons by kButtonHeight, so their real height has to be set to the
  // same value before it runs.
  for (QToolButton* button : {btnLoad_, btnSave_, btnTranslate_})
    button->setFixedHeight(kButtonHeight);
  btnLoad_->setVisible(true);

  setWindowTitle(QStringLiteral("Lexmira v.") + Q(kProgramVersion));

  // The folder is settled before the logs open in it, and both steps come before the loader
  // starts.
  ProgramLogs().ResolveLogDirectory(kConfiguredLogDirectory, options.programDir);
  ProgramLogs().OpenLogs();

  loader_ =
      std::make_unique<InitTrThread>(FolderHome(options.programDir, "DATA"), options.loadDatabase);
  // The connection is made before the thread starts, so an early failure is not missed. The signal
  // crosses threads and is queued, so DatabaseLoadFailed runs in the window's thread, where
  // message boxes are allowed.
  connect(loader_.get(), &InitTrThread::LoadFailed, this, &TMainForm::DatabaseLoadFailed);
  // Loading continues in the background after the constructor returns; the low priority asks the
  // system to favour the interface.
  loader_->start(QThread::LowestPriority);
  // This sleep blocks the window's own thread for the given time. Zero and negative values skip
  // it; a negative one would otherwise turn into a huge unsigned delay.
  if (options.loaderHeadStartMs > 0)
    QThread::msleep(static_cast<unsigned long>(options.loaderHeadStartMs));

  // The combo box was set before its handler was connected, so its choice is copied by hand: index
  // 1 gives language 2.
  TargetLanguage = langCombo_->currentIndex() + 1;
  direction_ = langCombo_->currentIndex() + 1;

  FormLayout();

  handleEvent_ = std::make_unique<HandleEvent>();

  startForm_->hide();

  if (options.httpPort != kNoHttpServer) {
    HttpServerOptions serverOptions;
    serverOptions.port = options.httpPort;
    // The callback captures this window and reads the direction at the time of the call, so a
    // change in the combo box reaches the server without a restart. It must not outlive the
    // window, hence the reset at the start of the destructor.
    serverOptions.direction = [this] { return direction_.load(); };
    server_ = std::make_unique<HttpServer>(serverOptions);
    try {
      server_->Start();
    } catch (...) {
      // Another program holds the port, most likely another translator: the desktop works on
      // without the service rather than not at all, and says so once.
      ServiceNotStarted(options.httpPort, Utf8ToWide(CurrentExceptionMessage()),
                        settings.storedInterfaceLanguage == kEnglish);
      // Dropping the server that did not start makes ServerPort answer 0.
      server_.reset();
    }
  }

  // Until here English() answers from the earlier value of InterfaceLanguage, which is why
  // ServiceNotStarted was handed the stored language. RefreshCaptions reads the new value, so it
  // has to follow.
  InterfaceLanguage = settings.storedInterfaceLanguage;
  RefreshCaptions();

  ProbeSpeech();
}

// The reason goes to three places: the event log, Qt's warning output and the status line. No
// message box is used, so start-up is not held up by a question to the user.
void TMainForm::ServiceNotStarted(int port, const std::u16string& reason, bool english) {
  const std::u16string number = Utf8ToWide(std::to_string(port));
  WriteLog(u"HTTP: " + reason, false);
  qWarning("lexmira: the local translation service does not run: %s", WideToUtf8(reason).c_str());
  ShowStatus(english ? u"The local translation service could not start on port " + number +
                           u" and is off: " + reason
                     : u"Локалната услуга за превод не можа да започне работа на порт " + number +
                           u" и е изключена: " + reason);
}

void TMainForm::ShowStatus(const std::u16string& text) {
  // The status line is there only while it has something to say.
  QStatusBar* bar = statusBar();
  bar->show();
  bar->showMessage(Q(text), kStatusMessageMs);
}

// The box is modal, so the user reads the reason before the program is asked to end. The code 1
// sets this end apart from the ordinary close, which passes 0.
void TMainForm::DatabaseLoadFailed(const QString& message) {
  ShowError(u"Грешка \"" + message.toStdU16String() + u"\" при инициализиране на базата данни!");
  program_.Terminate(1);
}

// A position in this list is used as the filter's number in FilterHost, so the records must come
// in the host's order, with none left out. A selection of -1 leaves nothing chosen, and
// StartTranslation then does nothing.
void TMainForm::FillFilterList(const std::vector<FilterRecord>& filters, int selected) {
  filterList_->clear();
  for (const FilterRecord& record : filters) filterList_->addItem(Q(record.name));
  filterList_->setCurrentIndex(selected);
}

// FormLayout must run before FitToTexts, which measures where the language box ended up. Call this
// after each change of InterfaceLanguage.
void TMainForm::RefreshCaptions() {
  setWindowTitle(Q(kProgramName) + QLatin1Char(' ') + Q(kProgramVersion));
  // The flag shows the language the button switches to, so an English interface carries the
  // Bulgarian flag.
  lng_->setIcon(FlagIcon(English() ? kBulgarianFlagImage : kEnglishFlagImage));
  // Unlike the texts chosen elsewhere, the hint is Bulgarian only for language 2.
  const bool bulgarian = InterfaceLanguage.load() == kBulgarian;
  trayIcon_->setToolTip(Q(PickTrayHint(bulgarian)).replace(QLatin1Char('\r'), QLatin1Char('\n')));
  windowPick_->RefreshCaptions();
  FormLayout();
  FitToTexts();
}

void TMainForm::FitToTexts() {
  // The menu bar sizes its corner only when it lays itself out, which a new caption does not
  // ask for: handing the button over again makes it take the size of its new words.
  lngButton_->adjustSize();
  menuBar()->setCornerWidget(lngButton_, Qt::TopRightCorner);

  // The narrowest window in which the tool panel's controls do not run into the buttons and the
  // menu bar shows every item without folding them away.
  const int b = btnTranslate_->width();
  // QRect::right() is the last pixel inside, so one is added to get the edge. With buttons 23 wide
  // the rest adds 8 + 69 + 2 + 3 = 82 pixels to the right of the language box.
  const int panel =
      langCombo_->geometry().right() + 1 + kPanelGap + 3 * b + 2 * kButtonGap + kRightMargin;
  const int menu = menuBar()->sizeHint().width();
  // The widest need wins, and the width never falls below the minimum of the output box.
  setMinimumWidth(std::max({panel, menu, kOutputMinWidth}));
}

// The buttons are set from the right edge inwards and the other controls from the left. In a panel
// 640 wide the buttons stand at 640 - 23 - 3 = 614, then 590 and 566, at a top of (29 - 22) / 2 =
// 3. Nothing here prevents an overlap; the minimum width from FitToTexts does.
void TMainForm::FormLayout() {
  const int width = panel1_->width();
  const int buttonTop = (kPanelHeight - kButtonHeight) / 2;
  const int b = btnTranslate_->width();
  btnTranslate_->move(width - b - kRightMargin, buttonTop);
  btnSave_->move(btnTranslate_->x() - b - kButtonGap, buttonTop);
  btnLoad_->move(btnSave_->x() - b - kButtonGap, buttonTop);

  int x = 4;
  for (QWidget* control :
       std::initializer_list<QWidget*>{label1_, filterList_, label2_, langCombo_}) {
    // A label takes the width of its words, while the boxes get fixed widths and their own
    // preferred height.
    if (auto* label = qobject_cast<QLabel*>(control)) {
      label->adjustSize();
    } else {
      control->resize(control == filterList_ ? kFilterListWidth : kLangComboWidth,
                      control->sizeHint().height());
    }
    control->move(x, (kPanelHeight - control->height()) / 2);
    // A label is followed by 4 pixels and a box by 12, so each label sits close to its box. With a
    // first label 30 wide, the filter box starts at 4 + 30 + 4 = 38 and the next label at 38 + 170
    // + 12 = 220.
    x += control->width() + (qobject_cast<QLabel*>(control) != nullptr ? 4 : 12);
  }
}

// The resize is observed and then passed on, so the panel still handles it.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panel1_ && event->type() == QEvent::Resize) FormLayout();
  return QMainWindow::eventFilter(watched, event);
}

// The run goes in order: check, settle the direction, wait for an earlier worker, bind the filter,
// then start. The window stays responsive because the translation runs in its own thread; the two
// signal handlers below finish the job.
void TMainForm::StartTranslation() {
  if (running_) return;
  if (filterList_->currentIndex() < 0) {
    btnTranslate_->setEnabled(true);
    return;
  }
  // Agreeing to the switch changes the combo box, whose handler updates TargetLanguage at once, so
  // this has to come before the worker starts.
  OfferToSwitchDirection();
  // A worker stopped by Interrupt may still be finishing its unit; its filter stays bound until
  // it has ended, so the new binding waits for it.
  WaitForPreviousWorker();
  FilterHost& host = program_.Filters();
  host.SelectFilter(filterList_->currentIndex());
  if (!host.BindSelectedFilter()) return;
  // The extension, its name and the file format are noted for this run. Saving then matches the
  // filter that made the output, even if the user chooses another filter or loads another file
  // meanwhile.
  outputExtension_ = FilterFileExtension(
      host.Filters()[static_cast<std::size_t>(host.SelectedFilter())].name, &outputFormatName_);
  outputFormat_ = inputFormat_;

  std::u16string source = input_->toPlainText().toStdU16String();
  // The text box separates lines with a line feed, and the worker is given CR LF: "a\nb" becomes
  // "a\r\nb", four characters instead of three. The reserve allows for one line end in sixteen
  // characters; more of them just make the string grow. ShowResult turns the pairs back.
  std::u16string withCrLf;
  withCrLf.reserve(source.size() + source.size() / 16);
  for (char16_t c : source) {
    if (c == u'\n') withCrLf += u'\r';
    withCrLf += c;
  }
  resultText_.clear();

  btnTranslate_->setEnabled(false);
  // The shared progress is cleared before the gauge appears and the worker starts, or the end of
  // the last run would show first.
  TranslationProgress = 0;
  TdlgProgress* progress = program_.ProgressDialog();
  progress->SetGauge(0);
  progress->show();

  // The flag goes up before the start, so that InterruptRun will pass a stop on to this worker.
  TranThreadRunning = true;
  auto* worker = new TranThread(host, std::move(withCrLf));
  // Owned by the window too, so that a worker whose end the window no longer saw (the window
  // closed first) goes with it; the destructor waits for it before.
  worker->setParent(this);
  tranThread_ = worker;
  connect(worker, &TranThread::PassFinished, this, [this, worker](const QString& result) {
    // A result from a worker that is no longer the current one is dropped, so it cannot overwrite
    // the output of a later run.
    if (worker != tranThread_) return;
    resultText_ = result.toStdU16String();
    if (running_) {
      EndWait();
    } else {
      // Interrupted: the window stopped waiting before the worker closed its pass; what it
      // finished, reassembled with the rest of the text as it was, comes now.
      ShowResult();
      emit TranslationFinished();
    }
  });
  // The order matters: the pointer is cleared and the filter released before WorkerEnded wakes
  // WaitForPreviousWorker, so the next run can bind its filter. deleteLater leaves the object
  // alive until control is back in the event loop, because this code runs from the worker's own
  // signal.
  connect(worker, &QThread::finished, this, [this, worker] {
    if (worker == tranThread_) tranThread_ = nullptr;
    program_.Filters().ReleaseFilter();
    worker->deleteLater();
    emit WorkerEnded();
  });
  running_ = true;
  worker->start();
  // The gauge is set at once, as the timer's first tick comes 600 ms later.
  RefreshGauge();
  gaugeTimer_.start();
}

// A nested event loop is used because the handler that releases the filter is queued to this
// thread; waiting on the thread itself would keep that handler from running. The button is off
// meanwhile, since clicks are still delivered. The pointer is cleared in this same thread, so the
// signal cannot slip in between the test and the connection.
void TMainForm::WaitForPreviousWorker() {
  if (tranThread_ == nullptr) return;
  btnTranslate_->setEnabled(false);
  QEventLoop wait;
  connect(this, &TMainForm::WorkerEnded, &wait, &QEventLoop::quit);
  wait.exec();
}

void TMainForm::RefreshGauge() { program_.ProgressDialog()->SetGauge(TranslationProgress.load()); }

// The output is filled before TranslationFinished goes out, so a listener finds the new text in
// place.
void TMainForm::EndWait() {
  ShowResult();
  StopWaiting();
  emit TranslationFinished();
}

// This ends the window's waiting, not the worker: tranThread_ stays set until the thread has
// finished.
void TMainForm::StopWaiting() {
  running_ = false;
  gaugeTimer_.stop();
  program_.ProgressDialog()->hide();
  btnTranslate_->setEnabled(true);
}

void TMainForm::ShowResult() {
  // The text ends at the first NUL; when there is none, npos makes substr take it whole.
  const std::size_t nul = resultText_.find(u'\0');
  QString result = Q(std::u16string_view(resultText_).substr(0, nul));
  // Pairs are replaced before lone CRs. The other way round, "a\r\nb" would turn into two line
  // breaks.
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  output_->setPlainText(result);
}

// The worker is asked to stop and not waited for. The window is free at once, while the partial
// result arrives later through PassFinished and is shown because running_ is false by then. With
// no run under way this merely enables the button.
void TMainForm::InterruptRun() {
  if (TranThreadRunning.load() && tranThread_ != nullptr) tranThread_->Terminate();
  TranThreadRunning = false;
  // The box keeps what it shows until the stopped worker hands over the part it finished.
  if (running_) StopWaiting();
  btnTranslate_->setEnabled(true);
}

// A text already written in the script of the target language suggests the wrong direction. With
// Bulgarian as target and a Cyrillic text, a yes selects index 0, which makes English the target.
void TMainForm::OfferToSwitchDirection() {
  const std::int32_t target = langCombo_->currentIndex() + 1;
  if (!AllLettersInScriptOf(input_->toPlainText().toStdU16String(), target)) return;
  if (ShowMessageBox(SwitchDirectionQuestion(target, English()), kConfirmationMessage,
                     kYesButton | kNoButton) == kYesResult) {
    langCombo_->setCurrentIndex(target == kEnglish ? 1 : 0);
  }
}

void TMainForm::LoadClick() {
  QFileDialog dialog(this);
  dialog.setObjectName(QStringLiteral("OpenDialog"));
  if (English()) {
    dialog.setWindowTitle(QStringLiteral("Choose a file to open"));
    dialog.setNameFilters(DialogFilters(
        u"Text files [*.txt]|*.TXT|RichText files [*.rtf]|*.RTF|All files [*.*]|*.*"));
  } else {
    dialog.setWindowTitle(QStringLiteral("Укажете файл за зареждане"));
    dialog.setNameFilters(DialogFilters(
        u"Текстови файлове [*.txt]|*.TXT|RichText файлове [*.rtf]|*.RTF|Всички файлове [*.*]|*.*"));
  }
  StartInLastFolder(dialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setSizeGripEnabled(true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // The folder is remembered before the file is read, so it is kept even when loading fails.
  RememberFolder(dialog.selectedFiles().constFirst());
  LoadFile(dialog.selectedFiles().constFirst());
}

void TMainForm::SaveClick() {
  QFileDialog dialog(this);
  dialog.setObjectName(QStringLiteral("SaveDialog"));
  // The format of the filter OutPut came through comes first.
  std::u16string types;
  if (!outputExtension_.empty()) {
    // For a format named "Text files" with the extension "txt" this gives "Text files
    // [*.txt]|*.txt|", ready to be put before the fixed entries. Before the first translation the
    // extension is empty and the list starts with RTF.
    types = outputFormatName_ + u" [*." + outputExtension_ + u"]|*." + outputExtension_ + u"|";
  }
  if (English()) {
    dialog.setWindowTitle(QStringLiteral("Specify a filename to save the text to"));
    dialog.setNameFilters(
        DialogFilters(types + u"RichText files [*.rtf]|*.RTF|All files [*.*]|*.*"));
  } else {
    dialog.setWindowTitle(QStringLiteral("Укажете името на файла в който искате да запишете"));
    dialog.setNameFilters(
        DialogFilters(types + u"RichText файлове [*.rtf]|*.RTF|Всички файлове [*.*]|*.*"));
  }
  const QStringList nameFilters = dialog.nameFilters();
  const QString ownFormat = outputExtension_.empty() ? QString() : nameFilters.constFirst();
  // The format of the last translation, when there is one, takes position 0 and moves RTF to 1.
  // Both strings are kept for comparing with the user's choice, so the order of the entries above
  // must not change alone.
  const QString rtfFormat = nameFilters[outputExtension_.empty() ? 0 : 1];
  const QString ownSuffix = Q(outputExtension_);
  StartInLastFolder(dialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The dialog adds this suffix to a name typed without one.
  dialog.setDefaultSuffix(ownFormat.isEmpty() ? QStringLiteral("rtf") : ownSuffix);
  // The suffix follows the chosen type. Choosing all files matches neither string and leaves the
  // last suffix in force.
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& selected) {
    if (selected == ownFormat) dialog.setDefaultSuffix(ownSuffix);
    if (selected == rtfFormat) dialog.setDefaultSuffix(QStringLiteral("rtf"));
  });
  dialog.setSizeGripEnabled(true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().constFirst();
  RememberFolder(path);
  const QString selected = dialog.selectedNameFilter();
  if (!ownFormat.isEmpty() && selected == ownFormat) {
    SaveFile(path, SaveFormat::kFilterText);
  } else if (selected == rtfFormat) {
    SaveFile(path, SaveFormat::kRichText);
  } else {
    // With all files chosen, the suffix of the name decides the format.
    SaveFile(path);
  }
}

// Each failure leaves its text in reason and falls through to the one message at the end; success
// returns from inside. The file is parsed before the text box is touched, so one that cannot be
// read as RTF or plain text leaves the old text standing.
bool TMainForm::LoadFile(const QString& path) {
  std::u16string reason;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    reason = file.errorString().toStdU16String();
  } else {
    const QByteArray bytes = file.readAll();
    // readAll reports no failure of its own and may return part of the file, so the error state is
    // checked before the bytes are used.
    if (file.error() != QFileDevice::NoError) {
      reason = file.errorString().toStdU16String();
    } else {
      const std::string_view data(bytes.constData(), static_cast<std::size_t>(bytes.size()));
      try {
        // The kind is judged by content, not by name, and packages are ruled out before the bytes
        // can be taken for text.
        if (IsPackage(data)) {
          // A word-processor document or an e-book is no text for the text boxes; it is
          // translated file to file.
          throw Error(English() ? "it is a Word, OpenDocument or EPUB document; translate it "
                                  "with: lexmira-cli translate FILE -o OUTPUT"
                                : "това е документ на Word, OpenDocument или EPUB; преведете го "
                                  "с: lexmira-cli translate ФАЙЛ -o ИЗХОД");
        }
        if (LooksLikeRtf(data)) {
          const RichDocument document = ReadRtf(data);
          ToTextDocument(document, *input_->document());
          // The format describes plain text files, so an RTF source goes back to the default. It
          // is set after the box is filled, as filling may raise the change signal.
          inputFormat_ = PlainTextFormat{};
        } else {
          const PlainTextFile text = ReadPlainText(data);
          input_->setPlainText(Q(text.text));
          inputFormat_ = text.format;
          // A subtitle file goes through its own filter, as its name asks.
          const int filter =
              program_.Filters().FindFilter(DefaultFilterForFile(path.toStdString()));
          // A negative number means that no filter was found, and the upper test guards against a
          // list shorter than the host's. Otherwise the user's selection stays.
          if (filter >= 0 && filter < filterList_->count()) filterList_->setCurrentIndex(filter);
        }
        return true;
      } catch (...) {
        reason = Utf8ToWide(CurrentExceptionMessage());
      }
    }
  }
  const std::u16string name = u"\"" + path.toStdU16String() + u"\"";
  ShowError(English() ? u"Cannot load " + name + u": " + reason
                      : u"Файлът " + name + u" не може да бъде зареден: " + reason);
  return false;
}

// The suffix is what follows the last dot, compared without regard to case: "notes.TXT" matches
// "txt". Any other suffix, or none, gives rich text.
bool TMainForm::SaveFile(const QString& path) {
  const bool ownFormat =
      !outputExtension_.empty() &&
      QFileInfo(path).suffix().compare(Q(outputExtension_), Qt::CaseInsensitive) == 0;
  return SaveFile(path, ownFormat ? SaveFormat::kFilterText : SaveFormat::kRichText);
}

bool TMainForm::SaveFile(const QString& path, SaveFormat format) {
  bool asUtf8 = false;
  const std::string bytes =
      format == SaveFormat::kFilterText
          ? WritePlainText(output_->toPlainText().toStdU16String(), outputFormat_, &asUtf8)
          : WriteRtf(FromTextDocument(*output_->document()));
  // Written beside and renamed into place, so a failed save never leaves a half-written file
  // in place of the old one.
  QSaveFile file(path);
  // All three steps must succeed, and a short write counts as a failure. Without commit, QSaveFile
  // throws its temporary file away and the old file stays as it was.
  if (file.open(QIODevice::WriteOnly) &&
      file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
          static_cast<qint64>(bytes.size()) &&
      file.commit()) {
    // The notice about the encoding waits for the commit, so it is not shown for a file that was
    // not saved.
    if (asUtf8) {
      ShowMessageBox(English() ? u"The translation holds characters that code page 1251 cannot "
                                 u"hold, so the file was saved as UTF-8."
                               : u"Преводът съдържа знаци, които кодовата таблица 1251 не "
                                 u"побира, затова файлът е записан като UTF-8.",
                     kInformationMessage, kOkButton);
    }
    return true;
  }
  const std::u16string name = u"\"" + path.toStdU16String() + u"\"";
  const std::u16string reason = file.errorString().toStdU16String();
  ShowError(English() ? u"Cannot save " + name + u": " + reason
                      : u"Файлът " + name + u" не може да бъде записан: " + reason);
  return false;
}

// The cast is valid because the pointer has just been found equal to one of the two text boxes.
// With the focus elsewhere the result is null, and copy, paste and cut do nothing.
QTextEdit* TMainForm::FocusedBox() const {
  QWidget* focused = QApplication::focusWidget();
  if (focused == input_ || focused == output_) return static_cast<QTextEdit*>(focused);
  return nullptr;
}

void TMainForm::CopyClick() {
  if (QTextEdit* box = FocusedBox()) box->copy();
}

void TMainForm::PasteClick() {
  if (QTextEdit* box = FocusedBox()) box->paste();
}

void TMainForm::CutClick() {
  if (QTextEdit* box = FocusedBox()) box->cut();
}

// Both logs are closed while the dialog is open, so a line written meanwhile does not reach the
// files opened here. They open again before the answer is looked at, so that cancelling brings
// them back too. Accepted values go to the engine first and then to the stored settings.
void TMainForm::OptionsClick() {
  WriteLog(u"Променяне на Обкръжение.", false);
  WriteLog(u"Променяне на Обкръжение.", true);
  ProgramLogs().CloseLogs();
  TEoptionsForm* form = program_.OptionsForm();
  const int result = form->exec();
  ProgramLogs().OpenLogs();
  if (result != QDialog::Accepted) return;
  Settings& settings = program_.UserSettings();
  settings.maxPlans = form->ChosenMaxPlans();
  settings.complexity = form->ChosenComplexity();
  SetMaxPlans(settings.maxPlans);
  SetComplexity(settings.complexity);
  ApplyComplexity();
  settings.SaveSettings();
}

void TMainForm::ContentsClick() {
  // FolderHome gives the folder that holds "manual", and kManualFile adds the path from there.
  const QString manual = QString::fromStdString(FolderHome(program_.ProgramDirectory(), "manual")) +
                         QLatin1String(kManualFile);
  // A missing file and a viewer that does not start end in the same message.
  if (QFileInfo::exists(manual) && QDesktopServices::openUrl(QUrl::fromLocalFile(manual))) return;
  const std::u16string name = u"\"" + manual.toStdU16String() + u"\"";
  ShowError(English() ? u"The user manual " + name + u" cannot be opened."
                      : u"Ръководството " + name + u" не може да бъде отворено.");
}

void TMainForm::NewsClick() {
  OpenAddress(Q(kWebSite) + QStringLiteral("news.asp?current=1&lang=") +
              (English() ? QStringLiteral("en") : QStringLiteral("bg")));
}

void TMainForm::WebSiteClick() {
  OpenAddress(Q(kWebSite) + QStringLiteral("?lang=") +
              (English() ? QStringLiteral("en") : QStringLiteral("bg")));
}

void TMainForm::OpenAddress(const QString& address) { QDesktopServices::openUrl(QUrl(address)); }

void TMainForm::RestoreFromTray() {
  QApplication::setActiveWindow(this);
  showNormal();
  raise();
  activateWindow();
  // The progress window is raised after the main window, or the main window could cover it during
  // a running translation.
  if (TdlgProgress* progress = program_.ProgressDialog();
      progress != nullptr && progress->isVisible()) {
    progress->show();
    progress->raise();
  }
}

// A worker counts as busy until its finished handler has run in this thread, even if its work is
// already done. main asks this after the event loop ends and then leaves the process at once
// instead of waiting in the destructor.
bool TMainForm::WorkersBusy() const {
  return (loader_ != nullptr && loader_->isRunning()) || tranThread_ != nullptr;
}

// Zero stands for no server, whether none was wanted or it could not start.
int TMainForm::ServerPort() const { return server_ != nullptr ? server_->Port() : 0; }

void TMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Minimised, the window goes to the tray, where a double click brings it back. Without a tray
  // it stays on the task bar, or the user could not get it back at all.
  if (event->type() == QEvent::WindowStateChange && isMinimized() && trayIcon_->isVisible()) {
    // Hiding is put off until control returns to the event loop, so the window does not vanish in
    // the middle of its own state change.
    QTimer::singleShot(0, this, &QWidget::hide);
  }
}

// The splitter's state can be restored only once its two parts are in it, so this runs after
// CreateComponents. Empty data, as before the first save, leaves the default sizes.
void TMainForm::RestorePlace() {
  const Settings::WindowPlace& place = program_.UserSettings().place;
  if (!place.geometry.isEmpty()) restoreGeometry(place.geometry);
  if (!place.splitter.isEmpty()) splitter1_->restoreState(place.splitter);
}

void TMainForm::SavePlace() {
  Settings& settings = program_.UserSettings();
  settings.place.geometry = saveGeometry();
  settings.place.splitter = splitter1_->saveState();
  settings.SaveWindowPlace();
}

// A remembered folder that has since been removed is passed over, and the dialog starts where it
// would by itself.
void TMainForm::StartInLastFolder(QFileDialog& dialog) const {
  const QString& folder = program_.UserSettings().place.lastFolder;
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog.setDirectory(folder);
}

// The folder is part of the window place, so saving that place stores both.
void TMainForm::RememberFolder(const QString& file) {
  program_.UserSettings().place.lastFolder = QFileInfo(file).absolutePath();
  SavePlace();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // Words the user has not saved yet are asked about before anything stops.
  if (TMyWordsForm* words = program_.MyWordsForm(); words != nullptr && !words->ConfirmClose()) {
    // Ignoring the event keeps the window open with everything still running.
    event->ignore();
    return;
  }
  // The place is saved while the window still stands as the user left it.
  SavePlace();
  StopRequested = true;
  AbortFlag = true;
  // Workers are asked to stop, never waited for here.
  if (tranThread_ != nullptr) tranThread_->Terminate();
  TranThreadRunning = false;
  event->accept();
  // The end must be asked for explicitly, since main turned off quitting when the last window
  // closes.
  program_.Terminate(0);
}

}  // namespace lexmira
