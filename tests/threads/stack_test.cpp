// The stack a module asks for is a floor: a pacing thread given 1,000 bytes still
// gets a stack on which the C library and the sanitizers fit.
#include <cstring>

#include "platform_thread.h"
#include "virtual_time_fixture.h"

namespace {

constexpr size_t used = 100 * 1024;

__attribute__((noinline)) void useStack(ULONG) {
  volatile char buffer[used];
  for (size_t i = 0; i < used; i += 512) buffer[i] = static_cast<char>(i);
  DvCallPoint();
  ASSERT_EQ(buffer[512], static_cast<char>(512));
}

void useStackRuntime(void*) {
  useStack(0);
}

TEST_F(VirtualTime, SmallStackRequestsStillGetUsableStacks) {
  TID dos = 0;
  ASSERT_EQ(DosCreateThread(&dos, useStack, 0, STACK_COMMITTED, 1000), NO_ERROR);
  EXPECT_EQ(waitFor(dos), NO_ERROR);
  const int runtime = _beginthread(useStackRuntime, nullptr, 1000, nullptr);
  ASSERT_GT(runtime, 0);
  EXPECT_EQ(waitFor(static_cast<TID>(runtime)), NO_ERROR);
}

}  // namespace
