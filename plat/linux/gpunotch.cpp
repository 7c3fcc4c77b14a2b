#include "plat/gpunotch.h"

namespace plat {

// The desktop composes the layered notch here; there is no GPU path.
std::unique_ptr<GpuNotch> open_gpu_notch() { return nullptr; }

}  // namespace plat
