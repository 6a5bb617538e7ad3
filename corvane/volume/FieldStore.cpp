#include "volume/FieldStore.h"

#include <mutex>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

// The one block kept between renders; a render that finds it taken (renders
// running at once) maps its own.
std::mutex g_keptMutex;
void* g_kept = nullptr;
std::size_t g_keptBytes = 0;

void* Map(std::size_t bytes) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        throw std::bad_alloc();
    }
    // Large pages when the system grants them: fewer faults. Only a hint.
    ::madvise(p, bytes, MADV_HUGEPAGE);
    return p;
}

} // namespace

FieldStore::FieldStore(std::size_t count) {
    const std::size_t bytes = (count * sizeof(double) + kHugePage - 1) / kHugePage * kHugePage;
    {
        const std::lock_guard lock(g_keptMutex);
        if (g_kept != nullptr && g_keptBytes >= bytes) {
            m_data = static_cast<double*>(g_kept);
            m_bytes = g_keptBytes;
            g_kept = nullptr;
            return;
        }
    }
    m_data = static_cast<double*>(Map(bytes));
    m_bytes = bytes;
}

FieldStore::~FieldStore() {
    // Pages the system may reclaim at any time; until it does, reusing them
    // costs nothing.
    ::madvise(m_data, m_bytes, MADV_FREE);
    void* replaced = nullptr;
    std::size_t replacedBytes = 0;
    {
        const std::lock_guard lock(g_keptMutex);
        if (g_kept == nullptr || g_keptBytes < m_bytes) {
            replaced = g_kept;
            replacedBytes = g_keptBytes;
            g_kept = m_data;
            g_keptBytes = m_bytes;
        } else {
            replaced = m_data;
            replacedBytes = m_bytes;
        }
    }
    if (replaced != nullptr) {
        ::munmap(replaced, replacedBytes);
    }
}
