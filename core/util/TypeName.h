#pragma once
// The plain class name of a type, for objects named after their class.

#include <string>
#include <typeinfo>

namespace Quillmoor {

std::string DemangledClassName(const std::type_info& type);

template <class T>
std::string TypeNameOf() {
    if constexpr (requires { T::StaticTypeName(); }) {
        return T::StaticTypeName();
    } else {
        return DemangledClassName(typeid(T));
    }
}

}  // namespace Quillmoor
