#pragma once
// The parameters of a task, declared by the task so that tree assets can set
// them by name and write them back. A plain parameter holds a value; a shared
// one (Shared<T>) is a literal, a tree or global variable, or none.
//
//   void DeclareFields(TaskFields& f) override {
//       f.Add("duration", duration_);     // SharedFloat
//       f.Add("weights", weights_);       // std::vector<SharedFloat>
//       f.Add("keepRunning", keepRunning_);  // bool
//   }

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bt/SharedVariable.h"

namespace loom::bt {

// Where bound parameters find their variables while a tree is loaded or built.
struct BindContext {
    // Null when the tree declares no variable of that name.
    std::function<std::shared_ptr<VariableBase>(std::string_view name)> treeVariable;
    // Null when the globals are not known yet (asset checks); then any global
    // name is accepted and checked when the tree is built.
    std::function<std::shared_ptr<VariableBase>(std::string_view name)> globalVariable;
};

namespace detail {
bool ApplyShared(SharedFieldBase& field, const Json& j, const BindContext& ctx, std::string& error);
// Binds `field` to `variable`, named `name`; false, with the error, when the
// kinds differ.
bool BindShared(SharedFieldBase& field, const std::shared_ptr<VariableBase>& variable,
                const std::string& name, bool global, std::string& error);
Json WriteShared(const SharedFieldBase& field);
}  // namespace detail

class TaskFields {
public:
    struct Field {
        std::string_view name;
        std::function<bool(const Json&, const BindContext&, std::string&)> apply;
        std::function<Json()> write;
        // The parameter itself when it is one shared value, so that a kept
        // tree binds it without reading a document.
        SharedFieldBase* shared = nullptr;
    };

    template <class T>
    void Add(const char* name, Shared<T>& field) {
        fields_.push_back({name,
                           [&field](const Json& j, const BindContext& ctx, std::string& error) {
                               return detail::ApplyShared(field, j, ctx, error);
                           },
                           [&field] { return detail::WriteShared(field); }, &field});
    }
    // A parameter with binding rules of its own (one that takes variables of
    // more than one kind, say); bound and written like a Shared<T>.
    void AddField(const char* name, SharedFieldBase& field) {
        fields_.push_back({name,
                           [&field](const Json& j, const BindContext& ctx, std::string& error) {
                               return detail::ApplyShared(field, j, ctx, error);
                           },
                           [&field] { return detail::WriteShared(field); }, &field});
    }
    template <class T>
    void Add(const char* name, std::vector<Shared<T>>& list) {
        fields_.push_back({name,
                           [&list](const Json& j, const BindContext& ctx, std::string& error) {
                               if (!j.is_array()) {
                                   error = "expected a list";
                                   return false;
                               }
                               list.clear();
                               list.resize(j.size());
                               for (size_t i = 0; i < j.size(); ++i) {
                                   if (!detail::ApplyShared(list[i], j[i], ctx, error)) {
                                       error = "entry " + std::to_string(i) + ": " + error;
                                       return false;
                                   }
                               }
                               return true;
                           },
                           [&list] {
                               Json out = Json::array();
                               for (auto& f : list) out.push_back(detail::WriteShared(f));
                               return out;
                           }});
    }
    template <class T>
    void Add(const char* name, T& plain) {
        fields_.push_back({name,
                           [&plain](const Json& j, const BindContext&, std::string& error) {
                               return VariableTraits<T>::FromJson(j, plain, error);
                           },
                           [&plain] { return VariableTraits<T>::ToJson(plain); }});
    }
    template <class T>
    void Add(const char* name, std::vector<T>& list) {
        fields_.push_back({name,
                           [&list](const Json& j, const BindContext&, std::string& error) {
                               if (!j.is_array()) {
                                   error = "expected a list";
                                   return false;
                               }
                               std::vector<T> parsed(j.size());
                               for (size_t i = 0; i < j.size(); ++i) {
                                   if (!VariableTraits<T>::FromJson(j[i], parsed[i], error)) {
                                       error = "entry " + std::to_string(i) + ": " + error;
                                       return false;
                                   }
                               }
                               list = std::move(parsed);
                               return true;
                           },
                           [&list] {
                               Json out = Json::array();
                               for (auto& v : list) out.push_back(VariableTraits<T>::ToJson(v));
                               return out;
                           }});
    }

    void Reserve(size_t count) { fields_.reserve(count); }
    const Field* Find(std::string_view name) const;
    const std::vector<Field>& all() const { return fields_; }

private:
    std::vector<Field> fields_;
};

}  // namespace loom::bt
