// Finding and loading a module of the program.
#include "host/desktop/module_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#ifndef ZEBO_MODULE_DIR
#error "ZEBO_MODULE_DIR: the modules' folder relative to the program's own folder"
#endif

namespace host::modules {

namespace {

// The folder of the program's own file, links resolved; empty when the
// system does not say.
std::string programFolder() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t got = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (got < 0) {
            return {};
        }
        if (static_cast<std::size_t>(got) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(got));
            const std::size_t slash = path.rfind('/');
            return slash == std::string::npos ? std::string() : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

const void* moduleSymbol(const std::string& fileName, const char* symbol, std::string& error) {
    const std::string folder = programFolder();
    if (folder.empty()) {
        error = "cannot find the program's own file to load " + fileName + " beside it";
        return nullptr;
    }
    const std::string places[] = {folder + "/" + ZEBO_MODULE_DIR + "/" + fileName,
                                  folder + "/" + fileName};
    error.clear();
    for (const std::string& path : places) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            continue;
        }
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* why = ::dlerror();
            error = why != nullptr ? why : "cannot load " + path;
            return nullptr;
        }
        // Never closed: the objects that the module made may live as long
        // as the run.
        const void* found = ::dlsym(module, symbol);
        if (found == nullptr) {
            error = path + " has no " + symbol;
        }
        return found;
    }
    error = fileName + " is not installed: there is neither " +
            std::filesystem::path(places[0]).lexically_normal().string() + " nor " + places[1];
    return nullptr;
}

}  // namespace host::modules
