/*
 * Walks the ELF images already mapped into this process to learn which names a library looks up at
 * run time, then asks the dynamic linker where each wanted name leads. A name passes on two
 * conditions: the library binds it through a relocation, and the first global definition lies in
 * the executable. The library must therefore be loaded before the check. Each name that fails
 * yields one message, and a library that is not found yields a single message for the whole list.
 */
#include "replacement_check.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>
#include <optional>
#include <set>
#include <sstream>

// The relocations through which a library's call reaches whichever definition the dynamic
// linker finds first: its PLT slots, and its GOT entries when it was built with -fno-plt.
// Both architectures are 64-bit, with ELF64 relocation entries.
#if defined(__x86_64__)
constexpr unsigned jumpSlot = R_X86_64_JUMP_SLOT, globalData = R_X86_64_GLOB_DAT;
#elif defined(__aarch64__)
constexpr unsigned jumpSlot = R_AARCH64_JUMP_SLOT, globalData = R_AARCH64_GLOB_DAT;
#else
#error "replacement_check.cpp knows the relocations of x86-64 and AArch64 only"
#endif

namespace {

// The dynamic pointer leads into the library's own mapped memory, so it holds only while the
// library stays loaded.
struct LoadedImage {
    std::string path;
    ElfW(Addr) base;
    const ElfW(Dyn) * dynamic;
};

std::optional<LoadedImage> loadedImage(const std::string& library) {
    struct Search {
        const std::string& prefix;
        std::optional<LoadedImage> found;
    } search{library, std::nullopt};
    // The callback is a plain function pointer and cannot capture, so the search travels through
    // the data argument. Returning 1 ends the walk, so the first match wins.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto& wanted = *static_cast<Search*>(data);
            const char* path = info->dlpi_name;
            if (!path || !*path) return 0;  // the program itself
            const char* slash = std::strrchr(path, '/');
            const char* name = slash ? slash + 1 : path;
            // Only the file name is compared, and only its start: "libpappl.so" matches
            // /usr/lib/libpappl.so.1.
            if (std::strncmp(name, wanted.prefix.c_str(), wanted.prefix.size()) != 0) return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
                wanted.found = LoadedImage{path, info->dlpi_addr,
                                           reinterpret_cast<const ElfW(Dyn)*>(
                                               info->dlpi_addr + info->dlpi_phdr[i].p_vaddr)};
                return 1;
            }
            return 0;
        },
        &search);
    return search.found;
}

// The names the library calls through its PLT or GOT.
std::set<std::string> namesBoundAtRunTime(const LoadedImage& image) {
    ElfW(Addr) symbols = 0, strings = 0, pltRelocations = 0, relocations = 0;
    std::size_t pltSize = 0, size = 0;
    // The entries come in no fixed order, a table's address and its size apart, so all are
    // gathered before anything is scanned.
    for (const ElfW(Dyn)* d = image.dynamic; d->d_tag != DT_NULL; ++d) {
        switch (d->d_tag) {
            case DT_SYMTAB: symbols = d->d_un.d_ptr; break;
            case DT_STRTAB: strings = d->d_un.d_ptr; break;
            case DT_JMPREL: pltRelocations = d->d_un.d_ptr; break;
            case DT_PLTRELSZ: pltSize = d->d_un.d_val; break;
            case DT_RELA: relocations = d->d_un.d_ptr; break;
            case DT_RELASZ: size = d->d_un.d_val; break;
            default: break;
        }
    }
    // The dynamic linker usually turns these addresses into absolute ones in place; where the
    // section is read-only they stay relative to the image.
    auto absolute = [&](ElfW(Addr) address) {
        // With a base of 0x7f0000000000, 0x3c8 becomes 0x7f00000003c8, while an address that is
        // already absolute is not below the base and stays as it is.
        return address < image.base ? image.base + address : address;
    };
    std::set<std::string> names;
    if (!symbols || !strings) return names;
    const auto* symbol = reinterpret_cast<const ElfW(Sym)*>(absolute(symbols));
    const auto* text = reinterpret_cast<const char*>(absolute(strings));
    auto scan = [&](ElfW(Addr) table, std::size_t bytes) {
        if (!table) return;
        const auto* relocation = reinterpret_cast<const ElfW(Rela)*>(absolute(table));
        // The sizes are in bytes: 240 bytes of 24-byte entries make 10 relocations.
        for (std::size_t i = 0; i < bytes / sizeof(ElfW(Rela)); ++i) {
            const auto type = ELF64_R_TYPE(relocation[i].r_info);
            const auto index = ELF64_R_SYM(relocation[i].r_info);
            // Symbol 0 is ELF's reserved undefined symbol and has no name.
            if ((type == jumpSlot || type == globalData) && index != 0) {
                names.insert(text + symbol[index].st_name);
            }
        }
    };
    scan(pltRelocations, pltSize);
    scan(relocations, size);
    return names;
}

link_map* program() {
    link_map* map = nullptr;
    if (void* self = dlopen(nullptr, RTLD_LAZY)) {
        dlinfo(self, RTLD_DI_LINKMAP, &map);
        // This only gives back the reference dlopen took; the program itself is never unloaded, so
        // the map stays valid.
        dlclose(self);
    }
    return map;
}

}  // namespace

std::vector<std::string> papplReplacements() {
    std::vector<std::string> names;
    // Names are split at any run of white space, line ends included.
    std::istringstream list(PAPPL_REPLACED_FUNCTIONS);
    for (std::string name; list >> name;) names.push_back(name);
    return names;
}

std::vector<std::string> replacementsNotInEffect(const std::string& library,
                                                 const std::vector<std::string>& names) {
    const std::optional<LoadedImage> image = loadedImage(library);
    if (!image) return {"no library " + library + "* is loaded"};
    const std::set<std::string> bound = namesBoundAtRunTime(*image);
    link_map* const self = program();
    std::vector<std::string> problems;
    for (const std::string& name : names) {
        // This comes before the lookup below, which would find the program's definition even when
        // the library never asks for it.
        if (!bound.count(name)) {
            problems.push_back(image->path + " does not call " + name +
                               " through its PLT or GOT, so never this program's replacement "
                               "(a library linked with -Bsymbolic-functions calls its own "
                               "functions directly)");
            continue;
        }
        // The first definition in the global scope is what the library's call reaches.
        void* found = dlsym(RTLD_DEFAULT, name.c_str());
        // Zeroed so that a name found nowhere leaves dli_fname null, and the message then names no
        // other library.
        Dl_info info{};
        link_map* owner = nullptr;
        if (found && dladdr1(found, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) &&
            owner == self) {
            continue;
        }
        std::string problem = "this program does not export " + name;
        if (found && info.dli_fname) {
            problem += ", so it resolves to the one in " + std::string(info.dli_fname);
        }
        problems.push_back(problem);
    }
    return problems;
}
