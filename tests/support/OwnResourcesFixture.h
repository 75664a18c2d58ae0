// A running scene whose resource root is a temporary folder the test fills itself, so it
// depends on nothing in the asset pack. Override fillResources() to write the files.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "SceneFixture.h"

namespace gv::test {

class OwnResourcesFixture : public SceneFixture {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "gv-resources-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    ASSERT_NO_FATAL_FAILURE(fillResources());
    SceneFixture::SetUp();
    host->trace().clear();
  }
  void TearDown() override {
    SceneFixture::TearDown();
    std::filesystem::remove_all(root);
  }
  HostOptions options() override {
    HostOptions options;
    options.resourceRoot = root;
    return options;
  }
  virtual void fillResources() = 0;

  std::string root;
};

}  // namespace gv::test
