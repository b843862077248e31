#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <utility>

#include "os/unique_any.h"

namespace {

// A release function that overwrites the thread's last error, as a failing CloseHandle or a
// FreeLibrary whose detach code calls the system may.
void releaseOverwritingLastError(int) { ::SetLastError(ERROR_INVALID_HANDLE); }

using Owner = unique_any<int, &releaseOverwritingLastError>;

struct ReleaseCase {
    const char* name;
    std::function<void()> release;  // releases a held value by one of the owner's paths
};

// A failed call's code survives every release between the failure and its GetLastError.
TEST(UniqueAnyLastError, EveryReleaseKeepsTheThreadsLastError) {
    const ReleaseCase cases[] = {
        {"reset()", [] {
             Owner owner(1);
             ::SetLastError(ERROR_ACCESS_DENIED);
             owner.reset();
         }},
        {"reset(value)", [] {
             Owner owner(1);
             ::SetLastError(ERROR_ACCESS_DENIED);
             owner.reset(2);
             ::SetLastError(ERROR_ACCESS_DENIED);
             owner.release();
         }},
        {"destructor", [] {
             Owner owner(1);
             ::SetLastError(ERROR_ACCESS_DENIED);
         }},
        {"move assignment", [] {
             Owner owner(1);
             Owner other(2);
             ::SetLastError(ERROR_ACCESS_DENIED);
             owner = std::move(other);
             ::SetLastError(ERROR_ACCESS_DENIED);
             owner.release();
         }},
        {"put()", [] {
             Owner owner(1);
             ::SetLastError(ERROR_ACCESS_DENIED);
             owner.put();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::SetLastError(ERROR_SUCCESS);
        c.release();
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
}

}  // namespace
