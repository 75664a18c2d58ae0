/*
 * Checks that weak references and weak callbacks go dead when the last strong reference is
 * released, and that a lock postpones that moment. `new` leaves the test holding one reference,
 * which release() gives back, and the node's destructor looks back through `self` to record what a
 * weak reference reads just then.
 */
#include <gtest/gtest.h>

#include "gv/base/AutoreleasePool.h"
#include "gv/base/WeakRef.h"
#include "gv/node/Node.h"

namespace gv::test {
namespace {

class Listener : public Node {
 public:
  explicit Listener(int* heard) : heard_(heard) {}
  ~Listener() override {
    // A weak reference already reads null while the object is being destroyed.
    if (self != nullptr) selfSeenDuringDestruction = self->get() != nullptr;
  }
  void hear(int amount) { *heard_ += amount; }

  WeakRef<Listener>* self = nullptr;
  // Starts true, so the expectation of false holds only if the destructor ran and looked.
  static inline bool selfSeenDuringDestruction = true;

 private:
  int* heard_;
};

TEST(WeakRef, ReadsNullOnceItsObjectIsGoneAndItsCallbackStopsCalling) {
  int heard = 0;
  auto* listener = new Listener(&heard);
  WeakRef<Listener> weak(listener);
  WeakRef<Listener> copy = weak;
  listener->self = &weak;
  std::function<void(int)> callback = weakCallback(listener, &Listener::hear);

  callback(2);
  EXPECT_EQ(heard, 2);
  EXPECT_EQ(weak.get(), listener);
  EXPECT_EQ(copy.lock().get(), listener);

  listener->release();
  EXPECT_FALSE(Listener::selfSeenDuringDestruction);
  EXPECT_EQ(weak.get(), nullptr);
  EXPECT_EQ(copy.get(), nullptr);
  EXPECT_TRUE(copy.expired());
  // The listener is gone, so the call must be dropped: `heard` stays 2 instead of becoming 7.
  callback(5);
  EXPECT_EQ(heard, 2);

  EXPECT_EQ(WeakRef<Listener>().get(), nullptr);
  EXPECT_EQ(WeakRef<Listener>(nullptr).get(), nullptr);
}

TEST(WeakRef, ALockKeepsTheTargetAliveForTheLengthOfItsCall) {
  int heard = 0;
  auto* listener = new Listener(&heard);
  WeakRef<Listener> weak(listener);
  {
    RefPtr<Listener> held = weak.lock();
    listener->release();  // the creator lets go while the call holds it
    EXPECT_EQ(weak.get(), listener);
    held->hear(1);
  }
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace gv::test
