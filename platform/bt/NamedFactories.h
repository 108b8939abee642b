#pragma once
// A list of factories by name, for the registries that let assets name types.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace loom::bt {

template <class Product, class... Args>
class NamedFactories {
public:
    using Factory = std::function<Product(Args...)>;

    // Replaces a factory of the same name.
    void Register(std::string name, Factory factory) {
        for (auto& f : factories_) {
            if (f.first == name) {
                f.second = std::move(factory);
                return;
            }
        }
        factories_.emplace_back(std::move(name), std::move(factory));
    }
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    // A default Product (null) for an unknown name.
    Product Create(std::string_view name, Args... args) const {
        const Factory* f = Find(name);
        return f ? (*f)(std::forward<Args>(args)...) : Product{};
    }

private:
    const Factory* Find(std::string_view name) const {
        for (auto& f : factories_) {
            if (f.first == name) return &f.second;
        }
        return nullptr;
    }
    std::vector<std::pair<std::string, Factory>> factories_;
};

}  // namespace loom::bt
