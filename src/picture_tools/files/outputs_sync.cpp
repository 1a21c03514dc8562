// The early sync runs on a thread of its own, so that no conversion waits
// for it; what it finds wrong the closing sync meets again and reports.
#include "picture_tools/files/outputs_sync.h"

#include "console/files/file_system.h"
#include "picture_tools/files/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>
#include <utility>

namespace picture_tools {

namespace fs = console::file_system;

OutputsSync::OutputsSync(std::string directory) : directory_(std::move(directory)) {}

OutputsSync::~OutputsSync() {
    join();
}

void OutputsSync::startEarly() {
    std::lock_guard lock(mutex_);
    if (early_.joinable()) {
        return;
    }
    try {
        early_ = std::thread([directory = directory_] {
            // Whatever goes wrong here, the closing sync meets again and
            // reports.
            fs::Descriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (folder.valid()) {
                (void)::syncfs(folder.get());
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the closing sync does it all.
    }
}

void OutputsSync::join() {
    std::lock_guard lock(mutex_);
    if (early_.joinable()) {
        early_.join();
    }
}

void OutputsSync::finish() {
    join();
    syncOutputs(directory_);
}

}  // namespace picture_tools
