#include <gtest/gtest.h>

#include "NativeStart.h"
#include "gv/host/HeadlessHost.h"
#include "gv/host/Trace.h"
#include "gv/service/Application.h"

namespace gv::test {
namespace {

TEST(NativeStart, LogsUnderMainAndCreatesTheOneDelegate) {
  HeadlessHost host;
  glimmerveil_native_start(nullptr);
  Application* first = Application::current();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(host.trace().count("log", "main"), 1u);
  // The Java glue may call it again after the activity is recreated: still one delegate.
  glimmerveil_native_start(nullptr);
  EXPECT_EQ(Application::current(), first);
  EXPECT_TRUE(host.launch(*first));
}

}  // namespace
}  // namespace gv::test
