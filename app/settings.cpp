// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "app/logs.h"
#include "app/version.h"
#include "filters/interface_language.h"

namespace lexmira {

namespace {

// Keeps the settings in an INI file through QSettings, with its own reader and writer for the
// format. OpenKey is the one way to the file: it checks the path and hands back a fresh QSettings
// or null. LoadSettings fills the public fields and falls back on SaveSettings when an integer
// cannot be read. SaveSettings and SaveWindowPlace set different names, and QSettings carries the
// rest of the file over when it syncs.
const QString kProgramNameValue = QStringLiteral("Program Name");
const QString kVersionValue = QStringLiteral("Version");
const QString kMaxPlansValue = QStringLiteral("Max Plans");
const QString kComplexityValue = QStringLiteral("Complexity");
const QString kInterfaceLanguageValue = QStringLiteral("InterfaceLanguage");

const QString kWindowGeometryValue = QStringLiteral("Window Geometry");
const QString kSplitterValue = QStringLiteral("Splitter Position");
const QString kLastFolderValue = QStringLiteral("Last Folder");

// The settings file is an INI file whose value names are written as they read ("Max Plans=25"),
// where Qt's own INI writer would escape the space ("Max%20Plans"). Files written that way still
// read: an escaped name is read as the name it stands for. Values are text on one line, with "\",
// CR and LF escaped.
QString EscapeValue(const QString& value) {
  QString out;
  for (QChar c : value) {
    // The backslash is doubled as well, so a value holding a real backslash followed by "n" does
    // not come back as a line feed.
    if (c == QLatin1Char('\\')) {
      out += QStringLiteral("\\\\");
    } else if (c == QLatin1Char('\n')) {
      out += QStringLiteral("\\n");
    } else if (c == QLatin1Char('\r')) {
      out += QStringLiteral("\\r");
    } else {
      out += c;
    }
  }
  return out;
}

QString UnescapeValue(QStringView value) {
  QString out;
  for (qsizetype i = 0; i < value.size(); ++i) {
    // A backslash that ends the value has nothing after it to decode and is kept.
    if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const QChar next = value[++i];
    // Both characters are used up in one step, so the stored \\n gives a backslash and then a
    // plain "n". A backslash before any other character is dropped: \x gives x.
    out += next == QLatin1Char('n') ? QChar('\n') : next == QLatin1Char('r') ? QChar('\r') : next;
  }
  return out;
}

// Reports success whatever the text holds; a line it cannot use is passed over. Section headers
// are skipped too, so names from different sections share one map, and of two equal names the
// later one wins.
bool ReadReadableIni(QIODevice& device, QSettings::SettingsMap& map) {
  const QString text = QString::fromUtf8(device.readAll());
  for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('[')) ||
        line.startsWith(QLatin1Char(';'))) {
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // No "=" gives -1 and a line starting with "=" gives 0; neither has a name to store.
    if (equals <= 0) continue;
    const QString name =
        QString::fromUtf8(QByteArray::fromPercentEncoding(line.left(equals).trimmed().toUtf8()));
    // The split is at the first "=" and the value is not trimmed: "Last Folder=/a=b" gives "/a=b",
    // and spaces at its ends survive.
    map.insert(name, UnescapeValue(line.mid(equals + 1)));
  }
  return true;
}

// Returns false on a short write as well as a failed one. QSettings turns that into an error
// status, which SaveSettings looks at after sync.
bool WriteReadableIni(QIODevice& device, const QSettings::SettingsMap& map) {
  QString text = QStringLiteral("[General]\n");
  for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
    text += it.key() + QLatin1Char('=') + EscapeValue(it.value().toString()) + QLatin1Char('\n');
  }
  const QByteArray bytes = text.toUtf8();
  return device.write(bytes) == bytes.size();
}

QSettings::Format ReadableIniFormat() {
  // A static, so the format is registered once: QSettings has a fixed number of places for custom
  // formats.
  static const QSettings::Format format =
      QSettings::registerFormat(QStringLiteral("ini"), ReadReadableIni, WriteReadableIni);
  return format;
}

// Leaves value alone unless the whole text is a decimal integer: "25" and " 25 " are read, while
// "25x", an empty text or a number too large for int give false.
bool ReadInteger(const QSettings& key, const QString& name, std::int32_t& value) {
  if (!key.contains(name)) return false;
  bool ok = false;
  const int read = key.value(name).toString().trimmed().toInt(&ok);
  if (ok) value = read;
  return ok;
}

}  // namespace

QString DefaultSettingsFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Norvane/Lexmira2.5.ini");
}

Settings::Settings(QString file, MessageSink showInformation)
    : file_(std::move(file)), showInformation_(std::move(showInformation)) {}

Settings::~Settings() = default;

std::unique_ptr<QSettings> Settings::OpenSettingsKey() { return OpenKey(true); }

std::unique_ptr<QSettings> Settings::OpenKey(bool tellTheUser) {
  const QFileInfo info(file_);
  bool usable = !file_.isEmpty() && QDir().mkpath(info.absolutePath());
  // A file that does not exist yet is accepted, as QSettings creates it on the first write. One
  // that exists must be readable and writable, since the same key serves loading and saving.
  if (usable && info.exists()) usable = info.isFile() && info.isReadable() && info.isWritable();
  std::unique_ptr<QSettings> key;
  if (usable) {
    key = std::make_unique<QSettings>(file_, ReadableIniFormat());
    // The constructor has already read the file, so a failed read shows here.
    usable = key->status() == QSettings::NoError;
  }
  if (!usable) {
    if (tellTheUser && showInformation_) showInformation_(std::u16string(kSettingsOpenError));
    return nullptr;
  }
  return key;
}

void Settings::LoadSettings() {
  std::unique_ptr<QSettings> key = OpenSettingsKey();
  if (key != nullptr) {
    // Where the window was: read whatever the engine values turn out to be.
    place.geometry = QByteArray::fromBase64(key->value(kWindowGeometryValue).toString().toLatin1());
    place.splitter = QByteArray::fromBase64(key->value(kSplitterValue).toString().toLatin1());
    place.lastFolder = key->value(kLastFolderValue).toString();
  }
  // The chain stops at the first failure. With "Max Plans=25" and no "Complexity", maxPlans
  // becomes 25, and complexity and storedInterfaceLanguage keep what they held.
  if (key != nullptr && ReadInteger(*key, kMaxPlansValue, maxPlans) &&
      ReadInteger(*key, kComplexityValue, complexity) &&
      ReadInteger(*key, kInterfaceLanguageValue, storedInterfaceLanguage)) {
    return;
  }
  // This QSettings is closed before SaveSettings opens its own on the same file.
  key.reset();
  SaveSettings();
}

void Settings::SaveWindowPlace() {
  // Quietly: where the window was is not worth a message when the program closes.
  std::unique_ptr<QSettings> key = OpenKey(false);
  if (key == nullptr) return;
  // The writer stores each value as text, which cannot carry arbitrary bytes, so the window state
  // goes in as Base64 and LoadSettings decodes it.
  key->setValue(kWindowGeometryValue, QString::fromLatin1(place.geometry.toBase64()));
  key->setValue(kSplitterValue, QString::fromLatin1(place.splitter.toBase64()));
  key->setValue(kLastFolderValue, place.lastFolder);
  key->sync();
}

void Settings::SaveSettings() {
  std::unique_ptr<QSettings> key = OpenSettingsKey();
  if (key == nullptr) return;
  key->setValue(kProgramNameValue, QString::fromStdU16String(std::u16string(kProgramName)));
  key->setValue(kVersionValue, QString::fromStdU16String(std::u16string(kProgramVersion)));
  key->setValue(kMaxPlansValue, maxPlans);
  key->setValue(kComplexityValue, complexity);
  // Taken from the global and not from storedInterfaceLanguage, which a save leaves as it was.
  key->setValue(kInterfaceLanguageValue, static_cast<int>(InterfaceLanguage.load()));
  key->sync();
  // sync returns nothing; a failed write is seen only in the status.
  if (key->status() != QSettings::NoError) {
    WriteLog(u"Настройките не могат да бъдат записани в " + file_.toStdU16String(), false);
  }
}

}  // namespace lexmira
