/*
 * Reads and writes text entries through QSettings, in the platform store for the organization and
 * application or in a given INI file, syncing after each write. CRecentFileList keeps up to
 * kMaxFiles paths, newest first, in entries File1 to FileN, and passes the list to onChange_ after
 * each Load and Save.
 */
#include "Profile.h"

#include <QSettings>
#include <QString>
#include <algorithm>

namespace {
QString Key(const std::string& section, const std::string& entry) {
  // QSettings reads the slash as a group separator, so each entry lives in a group named after its
  // section.
  return QString::fromStdString(section) + "/" + QString::fromStdString(entry);
}
}  // namespace

CSettingsProfile::CSettingsProfile() : settings_(std::make_unique<QSettings>(kOrganization, kApplication)) {}

CSettingsProfile::CSettingsProfile(const std::string& iniPath)
    : settings_(std::make_unique<QSettings>(QString::fromStdString(iniPath), QSettings::IniFormat)) {}

CSettingsProfile::~CSettingsProfile() = default;

std::string CSettingsProfile::GetString(const std::string& section, const std::string& entry) {
  return settings_->value(Key(section, entry)).toString().toStdString();
}

void CSettingsProfile::WriteString(const std::string& section, const std::string& entry, const std::string& value) {
  settings_->setValue(Key(section, entry), QString::fromStdString(value));
  settings_->sync();
}

void CRecentFileList::Load() {
  files_.clear();
  for (size_t i = 1; i <= kMaxFiles; ++i) {
    std::string path = profile_.GetString(kSection, "File" + std::to_string(i));
    if (!path.empty() && std::find(files_.begin(), files_.end(), path) == files_.end()) files_.push_back(path);
  }
  if (onChange_) onChange_(files_);
}

void CRecentFileList::Add(const std::string& path) {
  // A path already first saves nothing; otherwise it moves to the front, so Add(b) on [a, b, c]
  // gives [b, a, c].
  if (path.empty() || (!files_.empty() && files_.front() == path)) return;
  files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
  files_.insert(files_.begin(), path);
  if (files_.size() > kMaxFiles) files_.resize(kMaxFiles);
  Save();
}

void CRecentFileList::Remove(const std::string& path) {
  auto at = std::remove(files_.begin(), files_.end(), path);
  if (at == files_.end()) return;
  files_.erase(at, files_.end());
  Save();
}

void CRecentFileList::Save() {
  for (size_t i = 0; i < kMaxFiles; ++i) {
    // Every slot is written, unused ones as empty text, so entries from a longer list are cleared.
    profile_.WriteString(kSection, "File" + std::to_string(i + 1), i < files_.size() ? files_[i] : "");
  }
  if (onChange_) onChange_(files_);
}
