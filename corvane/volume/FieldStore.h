#pragma once

#include <cstddef>

// The memory that holds the field values between the two passes of a render:
// up to 350 x 350 x 352 doubles. Touching that much fresh memory costs about
// as much as computing the field (the system zeroes every page first), so
// the block is kept after a render for the next one. While kept it is marked
// free for the system to take back whenever it needs memory; the next render
// then simply gets fresh pages again. Its contents are never relied on.
class FieldStore {
public:
    // At least count doubles, contents undefined. Throws std::bad_alloc.
    explicit FieldStore(std::size_t count);
    ~FieldStore();
    FieldStore(const FieldStore&) = delete;
    FieldStore& operator=(const FieldStore&) = delete;

    double* get() const { return m_data; }

private:
    double* m_data = nullptr;
    std::size_t m_bytes = 0;
};
