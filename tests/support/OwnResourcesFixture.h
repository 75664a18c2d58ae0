// A running scene whose resource root is a temporary folder the test fills itself, so it
// depends on nothing in the asset pack. Override fillResources() to write the files.
#pragma once

#include <filesystem>
#include <string>

#include "SceneFixture.h"
#include "TempFolder.h"

namespace gv::test {

class OwnResourcesFixture : public SceneFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(fillResources());
    SceneFixture::SetUp();
    host->trace().clear();
  }
  HostOptions options() override {
    HostOptions options;
    options.resourceRoot = root;
    return options;
  }
  virtual void fillResources() = 0;

  const TempFolder rootFolder{"gv-resources"};
  const std::string root = rootFolder.string();
};

}  // namespace gv::test
