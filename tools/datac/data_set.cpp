#include "data_set.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/base/error.h"
#include "tools/datac/container_writer.h"

namespace lexmira::datac {

namespace fs = std::filesystem;

const DataFileInfo& FindDataFile(std::string_view name) {
  for (const DataFileInfo& info : kDataFiles) {
    if (info.name == name) return info;
  }
  throw Error("not a data file: " + std::string(name));
}

std::string FileNameInDataDir(std::string_view relativeName) {
  const std::size_t cut = relativeName.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? relativeName : relativeName.substr(cut + 1));
}

void DataSet::SetContent(std::string_view name, std::string content) {
  content_[std::string(FindDataFile(name).name)] = std::move(content);
}

void DataSet::SetSlots(std::string_view name, std::vector<std::int32_t> slots) {
  const DataFileInfo& info = FindDataFile(name);
  if (info.unit != 0 && slots.size() != info.unit) {
    throw Error(std::string(name) + ": " + std::to_string(slots.size()) + " slots, expected " +
                std::to_string(info.unit));
  }
  slots_[std::string(info.name)] = std::move(slots);
}

void DataSet::SetExtraFile(std::string_view fileName, std::string bytes) {
  extra_[std::string(fileName)] = std::move(bytes);
}

void DataSet::SetMembers(std::string_view name, int members) {
  members_[std::string(FindDataFile(name).name)] = members;
}

std::string DataSet::FileBytes(const DataFileInfo& info) const {
  std::string framed;
  if (info.framing == Framing::kSlotTable) {
    auto it = slots_.find(info.name);
    framed = SlotTable(it != slots_.end() ? it->second : std::vector<std::int32_t>(info.unit, -1));
  } else {
    auto it = content_.find(info.name);
    const std::string empty;
    const std::string& content = it != content_.end() ? it->second : empty;
    framed = info.framing == Framing::kSizedPayload ? SizedPayload(content) : content;
  }
  if (info.container == Container::kPlain) return framed;
  GzipOptions options;
  if (auto it = members_.find(info.name); it != members_.end()) options.members = it->second;
  return MaskedGzip(framed, options);
}

namespace {
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw Error("cannot write " + path.string());
}
}  // namespace

void DataSet::Write(const std::string& programDir) const {
  const fs::path root = programDir.empty() ? fs::path(".") : fs::path(programDir);
  fs::create_directories(root);
  const fs::path target = root / "DATA";
  const fs::path temp = root / ("DATA.tmp." + std::to_string(getpid()));
  const fs::path old = root / ("DATA.old." + std::to_string(getpid()));
  fs::remove_all(temp);
  try {
    fs::create_directories(temp);
    for (const DataFileInfo& info : kDataFiles) {
      WriteFile(temp / FileNameInDataDir(info.name), FileBytes(info));
    }
    for (const auto& [name, bytes] : extra_) WriteFile(temp / name, bytes);
    // Any existing directory that the loaders would resolve as DATA/ is replaced.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root)) {
      std::string n = entry.path().filename().string();
      for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (n == "DATA" && entry.is_directory()) {
        fs::rename(entry.path(), old);
        break;
      }
    }
    fs::rename(temp, target);
    fs::remove_all(old, ec);
  } catch (const fs::filesystem_error& e) {
    std::error_code ec;
    fs::remove_all(temp, ec);
    throw Error(std::string("cannot write the data set: ") + e.what());
  } catch (...) {
    std::error_code ec;
    fs::remove_all(temp, ec);
    throw;
  }
}

}  // namespace lexmira::datac
