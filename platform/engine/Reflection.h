#pragma once
// A small reflection of fields, so that templates can be data and objects can
// be cloned with their values. A type lists its fields in a static Reflect:
//
//   class Mover : public loom::Component {
//   public:
//       LOOM_COMPONENT(Mover)
//       float speed = 1.0f;
//       loom::Handle<loom::Transform> muzzle;
//       std::vector<loom::AssetRef<WeaponSO>> weapons;
//       static void Reflect(loom::Fields<Mover>& f) {
//           f.Add("speed", &Mover::speed).Add("muzzle", &Mover::muzzle).Add("weapons", &Mover::weapons);
//       }
//   };
//   loom::ComponentRegistry::Instance().Register<Mover>();
//
// A derived type starts its Reflect with f.Inherit<Base>(). Plain structs with
// a Reflect of their own are field types too (a JSON object in a document).
//
// Field types and their JSON form:
//   bool, int (and other integers), float, double, std::string
//   enums: a number, or a name registered with RegisterEnumNames
//   Vector2/Vector3 [x, y(, z)] or {"x":…}; Vector2Int/Vector3Int likewise
//   Color [r, g, b(, a)] or "#RRGGBB(AA)"
//   AssetRef<T>, TemplateRef: the content key as text, or null
//   Handle<GameObject>, Handle<SomeComponent>: a path of object names from the
//     template's root ("Body/Muzzle", "." for the root itself), or null;
//     a component handle takes the first component of its type there
//   std::vector of any of these: an array
//   std::shared_ptr<S> of a reflected record S: an object, or null for none;
//     a clone gets a record of its own
//
// Reading a document is untrusted input: a wrong value is an error naming the
// field, never a crash.

#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/AssetRef.h"
#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/VectorInt.h"

namespace loom {

using Json = nlohmann::json;

// Where a read happens, for error messages and object paths.
class FieldReadContext {
public:
    // With no root, handles are only checked for their form (documents being
    // validated before any object exists).
    explicit FieldReadContext(GameObject* root = nullptr) : root_(root) {}

    void Error(std::string message);
    const std::vector<std::string>& errors() const { return errors_; }
    bool ok() const { return errors_.empty(); }
    // "Enemy/Body: Mover.speed": prefixed to every error.
    std::string where;

    GameObject* root() const { return root_; }
    // Null for a path that names no object (logged as an error).
    GameObject* ResolveObject(std::string_view path);

private:
    GameObject* root_;
    std::vector<std::string> errors_;
};

// Source objects and components of a clone, mapped to their copies, so that
// references inside the cloned tree point into the clone.
class CloneContext {
public:
    void Map(const Object* source, Object* copy) { map_[source] = copy; }
    template <class T>
    T* Remap(T* source) const {
        if (!source) return nullptr;
        auto it = map_.find(source);
        return it == map_.end() ? source : dynamic_cast<T*>(it->second);
    }

private:
    std::unordered_map<const Object*, Object*> map_;
};

// A named reference to a template (see Templates.h), as a field type.
struct TemplateRef {
    std::string key;
    bool empty() const { return key.empty(); }
    bool operator==(const TemplateRef&) const = default;
};

namespace detail {
bool ReadBool(const Json& j, bool& out, FieldReadContext& ctx);
bool ReadInteger(const Json& j, long long& out, long long min, long long max, FieldReadContext& ctx);
bool ReadDouble(const Json& j, double& out, FieldReadContext& ctx);
bool ReadString(const Json& j, std::string& out, FieldReadContext& ctx);
bool ReadFloats(const Json& j, float* out, int count, int minCount, FieldReadContext& ctx);
bool ReadInts(const Json& j, int* out, int count, FieldReadContext& ctx);
bool ReadColor(const Json& j, Color& out, FieldReadContext& ctx);
// A key or a path: text, or null for none.
bool ReadOptionalText(const Json& j, std::string& out, FieldReadContext& ctx);
bool ReadEnum(const Json& j, long long& out, const std::vector<std::pair<std::string, long long>>& names,
              FieldReadContext& ctx);
bool IsNull(const Json& j);
bool IsArray(const Json& j);
size_t ArraySize(const Json& j);
const Json& ArrayAt(const Json& j, size_t i);
// Calls `member` for each member of an object; false (with an error) when `j`
// is not an object.
bool ForEachMember(const Json& j, const std::function<void(const std::string&, const Json&)>& member,
                   FieldReadContext& ctx);
}  // namespace detail

// Names an enum's values accept in documents, besides their numbers.
template <class E>
struct EnumNames {
    static std::vector<std::pair<std::string, long long>>& table() {
        static std::vector<std::pair<std::string, long long>> names;
        return names;
    }
};
template <class E>
void RegisterEnumNames(std::initializer_list<std::pair<const char*, E>> names) {
    auto& table = EnumNames<E>::table();
    table.clear();
    for (auto& [n, v] : names) table.emplace_back(n, static_cast<long long>(v));
}

// One reflected field, working on an object of the type it was listed for.
struct FieldInfo {
    std::string name;
    std::string typeName;
    // `object` null only checks the value.
    std::function<bool(void* object, const Json& value, FieldReadContext& ctx)> read;
    std::function<void(const void* source, void* copy, const CloneContext& ctx)> copy;
};

struct TypeFields {
    std::vector<FieldInfo> fields;
    const FieldInfo* Find(std::string_view name) const {
        for (auto& f : fields) {
            if (f.name == name) return &f;
        }
        return nullptr;
    }
};

template <class T>
class Fields;

template <class T>
concept Reflectable = requires(Fields<T>& f) {
    T::Reflect(f);
};

// Specialised below for every supported field type.
template <class T, class Enable = void>
struct FieldTraits {
    static_assert(sizeof(T) == 0, "this type cannot be a reflected field (see the list in Reflection.h)");
};

// The reflected fields of T, built once from T::Reflect.
template <Reflectable T>
const TypeFields& FieldsOf();

template <class T>
class Fields {
public:
    explicit Fields(TypeFields& out) : out_(out) {}

    template <class M>
    Fields& Add(std::string name, M T::*member) {
        using Traits = FieldTraits<M>;
        FieldInfo info;
        info.name = std::move(name);
        info.typeName = Traits::Name();
        info.read = [member](void* object, const Json& value, FieldReadContext& ctx) {
            M parsed{};
            if (!Traits::Read(value, parsed, ctx)) return false;
            if (object) static_cast<T*>(object)->*member = std::move(parsed);
            return true;
        };
        info.copy = [member](const void* source, void* copy, const CloneContext& ctx) {
            Traits::Copy(static_cast<const T*>(source)->*member, static_cast<T*>(copy)->*member, ctx);
        };
        for (auto& f : out_.fields) {
            if (f.name == info.name) {
                f = std::move(info);
                return *this;
            }
        }
        out_.fields.push_back(std::move(info));
        return *this;
    }

    // The fields of a reflected base class.
    template <class B>
    Fields& Inherit() {
        static_assert(std::is_base_of_v<B, T>, "Inherit needs a base class");
        for (const FieldInfo& base : FieldsOf<B>().fields) {
            FieldInfo f = base;
            f.read = [r = base.read](void* object, const Json& value, FieldReadContext& ctx) {
                return r(object ? static_cast<void*>(static_cast<B*>(static_cast<T*>(object))) : nullptr,
                         value, ctx);
            };
            f.copy = [c = base.copy](const void* source, void* copy, const CloneContext& ctx) {
                c(static_cast<const B*>(static_cast<const T*>(source)),
                  static_cast<B*>(static_cast<T*>(copy)), ctx);
            };
            out_.fields.push_back(std::move(f));
        }
        return *this;
    }

private:
    TypeFields& out_;
};

template <Reflectable T>
const TypeFields& FieldsOf() {
    static const TypeFields fields = [] {
        TypeFields out;
        Fields<T> f(out);
        T::Reflect(f);
        return out;
    }();
    return fields;
}

// Reads every member of a JSON object into the fields of `object`; unknown
// names and wrong values are errors. `object` null only checks.
bool ReadFields(const TypeFields& fields, const char* typeName, void* object, const Json& value,
                FieldReadContext& ctx);

// ---- Field traits: Name(), Read(json, out, ctx), Copy(source, copy, ctx).

template <class T>
struct ValueCopy {
    static void Copy(const T& source, T& copy, const CloneContext&) { copy = source; }
};

template <>
struct FieldTraits<bool> : ValueCopy<bool> {
    static const char* Name() { return "bool"; }
    static bool Read(const Json& j, bool& out, FieldReadContext& ctx) {
        return detail::ReadBool(j, out, ctx);
    }
};

template <class I>
struct FieldTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> : ValueCopy<I> {
    static const char* Name() { return std::is_signed_v<I> ? "int" : "unsigned int"; }
    static bool Read(const Json& j, I& out, FieldReadContext& ctx) {
        long long v = 0;
        constexpr long long lo = static_cast<long long>(std::numeric_limits<I>::min());
        constexpr bool wide = static_cast<unsigned long long>(std::numeric_limits<I>::max()) >
                              static_cast<unsigned long long>(std::numeric_limits<long long>::max());
        constexpr long long hi = wide ? std::numeric_limits<long long>::max()
                                      : static_cast<long long>(std::numeric_limits<I>::max());
        if (!detail::ReadInteger(j, v, lo, hi, ctx)) return false;
        out = static_cast<I>(v);
        return true;
    }
};

template <class F>
struct FieldTraits<F, std::enable_if_t<std::is_floating_point_v<F>>> : ValueCopy<F> {
    static const char* Name() { return std::is_same_v<F, float> ? "float" : "double"; }
    static bool Read(const Json& j, F& out, FieldReadContext& ctx) {
        double v = 0;
        if (!detail::ReadDouble(j, v, ctx)) return false;
        out = static_cast<F>(v);
        return true;
    }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> : ValueCopy<E> {
    static const char* Name() { return "enum"; }
    static bool Read(const Json& j, E& out, FieldReadContext& ctx) {
        long long v = 0;
        if (!detail::ReadEnum(j, v, EnumNames<E>::table(), ctx)) return false;
        out = static_cast<E>(v);
        return true;
    }
};

template <>
struct FieldTraits<std::string> : ValueCopy<std::string> {
    static const char* Name() { return "string"; }
    static bool Read(const Json& j, std::string& out, FieldReadContext& ctx) {
        return detail::ReadString(j, out, ctx);
    }
};

template <>
struct FieldTraits<Vector2> : ValueCopy<Vector2> {
    static const char* Name() { return "Vector2"; }
    static bool Read(const Json& j, Vector2& out, FieldReadContext& ctx) {
        float v[2]{};
        if (!detail::ReadFloats(j, v, 2, 2, ctx)) return false;
        out = {v[0], v[1]};
        return true;
    }
};

template <>
struct FieldTraits<Vector3> : ValueCopy<Vector3> {
    static const char* Name() { return "Vector3"; }
    static bool Read(const Json& j, Vector3& out, FieldReadContext& ctx) {
        float v[3]{};
        if (!detail::ReadFloats(j, v, 3, 2, ctx)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
};

template <>
struct FieldTraits<Vector2Int> : ValueCopy<Vector2Int> {
    static const char* Name() { return "Vector2Int"; }
    static bool Read(const Json& j, Vector2Int& out, FieldReadContext& ctx) {
        int v[2]{};
        if (!detail::ReadInts(j, v, 2, ctx)) return false;
        out = {v[0], v[1]};
        return true;
    }
};

template <>
struct FieldTraits<Vector3Int> : ValueCopy<Vector3Int> {
    static const char* Name() { return "Vector3Int"; }
    static bool Read(const Json& j, Vector3Int& out, FieldReadContext& ctx) {
        int v[3]{};
        if (!detail::ReadInts(j, v, 3, ctx)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
};

template <>
struct FieldTraits<Color> : ValueCopy<Color> {
    static const char* Name() { return "Color"; }
    static bool Read(const Json& j, Color& out, FieldReadContext& ctx) {
        return detail::ReadColor(j, out, ctx);
    }
};

template <class T>
struct FieldTraits<AssetRef<T>> : ValueCopy<AssetRef<T>> {
    static const char* Name() { return "AssetRef"; }
    static bool Read(const Json& j, AssetRef<T>& out, FieldReadContext& ctx) {
        std::string key;
        if (!detail::ReadOptionalText(j, key, ctx)) return false;
        out = AssetRef<T>(std::move(key));
        return true;
    }
};

template <>
struct FieldTraits<TemplateRef> : ValueCopy<TemplateRef> {
    static const char* Name() { return "TemplateRef"; }
    static bool Read(const Json& j, TemplateRef& out, FieldReadContext& ctx) {
        return detail::ReadOptionalText(j, out.key, ctx);
    }
};

template <class T>
struct FieldTraits<Handle<T>> {
    static const char* Name() { return "Handle"; }
    static bool Read(const Json& j, Handle<T>& out, FieldReadContext& ctx) {
        std::string path;
        if (!detail::ReadOptionalText(j, path, ctx)) return false;
        out.Reset();
        if (path.empty() || !ctx.root()) return true;
        GameObject* target = ctx.ResolveObject(path);
        if (!target) return false;
        if constexpr (std::is_same_v<T, GameObject>) {
            out = Handle<T>(target);
        } else {
            T* component = target->GetComponent<T>();
            if (!component) {
                ctx.Error("the object '" + path + "' has no component of the field's type");
                return false;
            }
            out = Handle<T>(component);
        }
        return true;
    }
    static void Copy(const Handle<T>& source, Handle<T>& copy, const CloneContext& ctx) {
        copy = Handle<T>(ctx.Remap(source.Get()));
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static std::string Name() { return std::string("list of ") + FieldTraits<T>::Name(); }
    static bool Read(const Json& j, std::vector<T>& out, FieldReadContext& ctx) {
        if (!detail::IsArray(j)) {
            ctx.Error("expects an array");
            return false;
        }
        out.clear();
        size_t n = detail::ArraySize(j);
        out.reserve(n);
        bool ok = true;
        std::string where = ctx.where;
        for (size_t i = 0; i < n; ++i) {
            ctx.where = where + "[" + std::to_string(i) + "]";
            T item{};
            ok = FieldTraits<T>::Read(detail::ArrayAt(j, i), item, ctx) && ok;
            out.push_back(std::move(item));
        }
        ctx.where = where;
        return ok;
    }
    static void Copy(const std::vector<T>& source, std::vector<T>& copy, const CloneContext& ctx) {
        copy.resize(source.size());
        for (size_t i = 0; i < source.size(); ++i) FieldTraits<T>::Copy(source[i], copy[i], ctx);
    }
};

template <class S>
struct FieldTraits<S, std::enable_if_t<Reflectable<S> && !std::is_base_of_v<Component, S>>> {
    static const char* Name() { return "object"; }
    static bool Read(const Json& j, S& out, FieldReadContext& ctx) {
        return ReadFields(FieldsOf<S>(), "object", &out, j, ctx);
    }
    static void Copy(const S& source, S& copy, const CloneContext& ctx) {
        copy = source;
        for (const FieldInfo& f : FieldsOf<S>().fields) f.copy(&source, &copy, ctx);
    }
};

template <class S>
struct FieldTraits<std::shared_ptr<S>, std::enable_if_t<Reflectable<S> && !std::is_base_of_v<Component, S>>> {
    static const char* Name() { return "shared object"; }
    static bool Read(const Json& j, std::shared_ptr<S>& out, FieldReadContext& ctx) {
        if (detail::IsNull(j)) {
            out.reset();
            return true;
        }
        auto record = std::make_shared<S>();
        if (!ReadFields(FieldsOf<S>(), "object", record.get(), j, ctx)) return false;
        out = std::move(record);
        return true;
    }
    static void Copy(const std::shared_ptr<S>& source, std::shared_ptr<S>& copy, const CloneContext& ctx) {
        if (!source) {
            copy.reset();
            return;
        }
        copy = std::make_shared<S>(*source);
        for (const FieldInfo& f : FieldsOf<S>().fields) f.copy(source.get(), copy.get(), ctx);
    }
};

}  // namespace loom
