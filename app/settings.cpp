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

const QString kProgramNameValue = QStringLiteral("Program Name");
const QString kVersionValue = QStringLiteral("Version");
const QString kMaxPlansValue = QStringLiteral("Max Plans");
const QString kComplexityValue = QStringLiteral("Complexity");
const QString kInterfaceLanguageValue = QStringLiteral("InterfaceLanguage");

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

std::unique_ptr<QSettings> Settings::OpenSettingsKey() {
  const QFileInfo info(file_);
  bool usable = !file_.isEmpty() && QDir().mkpath(info.absolutePath());
  if (usable && info.exists()) usable = info.isFile() && info.isReadable() && info.isWritable();
  std::unique_ptr<QSettings> key;
  if (usable) {
    key = std::make_unique<QSettings>(file_, QSettings::IniFormat);
    usable = key->status() == QSettings::NoError;
  }
  if (!usable) {
    if (showInformation_) showInformation_(std::u16string(kSettingsOpenError));
    return nullptr;
  }
  return key;
}

void Settings::LoadSettings() {
  std::unique_ptr<QSettings> key = OpenSettingsKey();
  if (key != nullptr && ReadInteger(*key, kMaxPlansValue, maxPlans) &&
      ReadInteger(*key, kComplexityValue, complexity) &&
      ReadInteger(*key, kInterfaceLanguageValue, storedInterfaceLanguage)) {
    return;
  }
  key.reset();
  SaveSettings();
}

void Settings::SaveSettings() {
  std::unique_ptr<QSettings> key = OpenSettingsKey();
  if (key == nullptr) return;
  key->setValue(kProgramNameValue, QString::fromStdU16String(std::u16string(kProgramName)));
  key->setValue(kVersionValue, QString::fromStdU16String(std::u16string(kProgramVersion)));
  key->setValue(kMaxPlansValue, maxPlans);
  key->setValue(kComplexityValue, complexity);
  key->setValue(kInterfaceLanguageValue, static_cast<int>(InterfaceLanguage.load()));
  key->sync();
  if (key->status() != QSettings::NoError) {
    WriteLog(u"Настройките не могат да бъдат записани в " + file_.toStdU16String(), false);
  }
}

}  // namespace lexmira
