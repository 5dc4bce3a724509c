// Loading screens: a progress bar with a percentage over a fixed time, and the background
// scene loads they cover (menu at launch, a level from the menu or the result screen).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/reflect.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/ui.h"

// The shared bar routine: fills `bar` over `maxLoadingTime` seconds of frame time and shows the
// percentage read back from the bar. The last value shown can stay below 100 %.
ph::Routine progress_bar(ph::Ref<ph::Image> bar, ph::Ref<ph::Text> percent, float maxLoadingTime);

// On the start scene's loading panel: loads the main menu (build index 1).
class loadmenu : public ph::Behaviour<loadmenu> {
 public:
  static constexpr const char* kTypeName = "loadmenu";
  ph::Ref<ph::Image> loadingBar;
  ph::Ref<ph::Text> Loadingpercent;

  void Start() override;
  static void describe(ph::ClassBuilder<loadmenu>& c);

 private:
  ph::Routine Loading();
  std::shared_ptr<ph::AsyncOperation> async;
};

// On a level loading panel: loads the scene named by LevelName[2] after 2 s + 4 s.
class LoadLevel : public ph::Behaviour<LoadLevel> {
 public:
  static constexpr const char* kTypeName = "LoadLevel";
  ph::Ref<ph::Image> loadingBar;
  ph::Ref<ph::Text> Loadingpercent;
  std::vector<std::string> LevelName;

  void Start() override;
  static void describe(ph::ClassBuilder<LoadLevel>& c);

 private:
  ph::Routine Loading();
  std::shared_ptr<ph::AsyncOperation> async;
};

// An overlay shown for 4 s each time its object is enabled.
class LoadingAd : public ph::Behaviour<LoadingAd> {
 public:
  static constexpr const char* kTypeName = "LoadingAd";
  ph::Ref<ph::Image> loadingBar;
  ph::Ref<ph::Text> Loadingpercent;

  void OnEnable() override;
  static void describe(ph::ClassBuilder<LoadingAd>& c);

 private:
  ph::Routine HideAfterWait();
};
