// A started application on the tests' scripted seams, with its own program and
// audio folders and a configuration already there: no first start, so no intro
// plays, and a virtual card to play through.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "Folders.h"
#include "ProConfig.h"
#include "ScriptedUi.h"
#include "VirtualWaveSystem.h"
#include "pro.h"

namespace bench {

class CBenchApp {
 public:
  CBenchApp(std::string home, std::string audio) : home_(std::move(home)), audio_(std::move(audio)) {
    platform::CreateFolder(home_);
    platform::CreateFolder(audio_);
    ::setenv("TESSIRO_HOME", home_.c_str(), 1);
    ProConfig config;
    config.ApplyFirstStartDefaults(audio_, 0);
    uint8_t image[ProConfig::kBytes];
    config.Serialize(image);
    platform::CreateFolder(platform::ProgramFolder());
    std::ofstream(platform::ProgramFolder() + "/qvk.cfg", std::ios::binary)
        .write(reinterpret_cast<const char*>(image), sizeof image);
    wave_ = std::make_shared<platform::CVirtualWaveSystem>();
    wave_->AddOutput("Virtual Output");
    platform::SetWaveSystem(wave_);
    app = std::make_unique<CProApp>(seams.Services());
    started = app->InitInstance({});
  }
  ~CBenchApp() { Stop(); }
  CBenchApp(const CBenchApp&) = delete;
  CBenchApp& operator=(const CBenchApp&) = delete;

  // Ends the application before its folders go.
  void Stop() {
    app.reset();
    platform::SetWaveSystem(nullptr);
  }
  const std::string& Home() const { return home_; }
  const std::string& Audio() const { return audio_; }

  tessiro::test::ScriptedServices seams;
  std::unique_ptr<CProApp> app;
  bool started = false;

 private:
  std::string home_, audio_;
  std::shared_ptr<platform::CVirtualWaveSystem> wave_;
};

}  // namespace bench
