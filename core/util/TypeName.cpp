/*
 * Demangles a type's runtime name and strips the qualifiers before the class name, falling back to
 * the raw name when demangling fails.
 */
#include "core/util/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Quillmoor {

std::string DemangledClassName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    std::string full = status == 0 && name ? name.get() : type.name();
    // Without namespaces or template arguments' namespaces at the front.
    size_t angle = full.find('<');
    // Searching back from the first '<' spares qualifiers inside arguments: "A::B<C::D>" gives
    // "B<C::D>".
    size_t colon = full.rfind("::", angle == std::string::npos ? std::string::npos : angle);
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace Quillmoor
