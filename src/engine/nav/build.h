// Internal to the nav module: the Recast pipeline that turns validated input into Detour data.
#pragma once

#include "engine/nav/navmesh.h"

namespace ph::nav::detail {

// Detour tile data owned through dtAlloc/dtFree, as dtNavMesh::init expects with DT_TILE_FREE_DATA.
class DetourData {
public:
    DetourData() = default;
    DetourData(unsigned char* data, int size) : data_(data), size_(size) {}
    DetourData(DetourData&& o) noexcept : data_(o.data_), size_(o.size_) { o.data_ = nullptr; o.size_ = 0; }
    DetourData& operator=(DetourData&&) = delete;
    DetourData(const DetourData&) = delete;
    ~DetourData();
    unsigned char* release() { auto* d = data_; data_ = nullptr; size_ = 0; return d; }
    unsigned char* data() const { return data_; }
    int size() const { return size_; }

private:
    unsigned char* data_ = nullptr;
    int size_ = 0;
};

// Whether tile data (from a cache file, so from anywhere) is safe to hand to dtNavMesh::init:
// sizes, indices and numbers all within what Detour reads without checking.
bool tile_data_valid(const unsigned char* data, size_t size);

// Throws NavError; input already validated. The solid heightfield is held strip_rows cell rows at a
// time (the whole grid when it has no more rows); the data comes out the same either way.
inline constexpr int kStripRows = 96;
DetourData build_detour_data(const BuildInput& in, int strip_rows = kStripRows);
void snap_to_surfaces(dtNavMesh& nav, const BuildInput& in);  // moves vertex heights onto the input's floors

}  // namespace ph::nav::detail
