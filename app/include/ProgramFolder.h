// The program folder holds the files the program keeps for itself
// (configuration, presets, metronome samples, the intro project). It is made
// before anything reads from it, and the files the program ships that are
// missing there, or there at another size (a copy cut short), are copied in
// from the installed data folder: each under a temporary name, renamed only
// once whole, so a full disk leaves a shipped file whole or absent, never cut.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ReportSink.h"

class CProgramFolder {
 public:
  CProgramFolder();
  const std::string& Path() const { return path_; }

  // Shipped files (paths in the program folder) that could not be copied, and why (an errno).
  const std::vector<std::string>& Missing() const { return missing_; }
  int MissingCause() const { return cause_; }
  // Whether a shipped file of that name (relative to the folder) is missing.
  bool Lacks(const std::string& name) const;
  // What the user is told once: which folder, why, what the program runs without; "" when nothing is missing.
  std::string ShortageText() const;
  // While the returned sink is installed, the fault reports about files
  // ShortageText already names are dropped (their readers report each one);
  // null when nothing is missing. Other reports go on to the sink it replaced.
  std::unique_ptr<CReportSink> QuietMissingFileReports() const;

 private:
  void CopyShipped(const std::string& from, const std::string& to);

  std::string path_;
  std::vector<std::string> missing_;
  int cause_ = 0;
};
