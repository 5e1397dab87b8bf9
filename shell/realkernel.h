#pragma once

// The shell's kernel over the exercise engine's tTalKernel. The view of the
// main window (exercises/view.h) must be installed before the kernel is made:
// the kernel takes its exercise actions from it. Main thread.

#include <functional>
#include <memory>

#include "shell/kernel.h"

class tTalKernel;

// beforeSelect runs once, before the first exercise selection: the main window
// exists by then and completes the view.
std::unique_ptr<IShellKernel> CreateRealKernel(std::function<void()> beforeSelect = {});

// The engine's kernel behind a kernel made by CreateRealKernel; null for others.
tTalKernel* EngineOf(IShellKernel& kernel);
