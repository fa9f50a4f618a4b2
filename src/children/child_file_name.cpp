#include "children/child_file_name.h"

std::string childFileName(const std::string& name, const ReceivesExactly& receivesExactly,
                          const ShortPathOf& shortPathOf) {
    if (receivesExactly(name)) return name;
    // Without 8.3 names on the volume the system gives back the long name.
    std::string shortened = shortPathOf(name);
    return !shortened.empty() && receivesExactly(shortened) ? shortened : name;
}
