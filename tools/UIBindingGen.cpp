// Writes the binding classes of the UI packages: for every component of every
// package document, a class UI_<Component> with one m_<Name> member per named
// child, controller and transition, picked by name when the component is
// made, and per package a binder that registers the classes with the UI
// layer. Run at build time:
//
//   ui_binding_gen <output folder> <package document>...

#include <cctype>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

struct Member {
    std::string type;  // C++ type of the pointer
    std::string name;
    std::string kind;   // "child", "controller", "transition"
    std::string label;  // the type named in error lines
};

struct Item {
    std::string name, id, extension, base;
    bool component = true;
    json doc;
};

struct Package {
    std::string name, id, file;
    std::vector<Item> items;
};

bool IsIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    }
    return true;
}

std::string BaseOf(const std::string& extension) {
    if (extension == "button") return "loom::ui::UIButton";
    if (extension == "progressBar") return "loom::ui::UIProgressBar";
    if (extension == "slider") return "loom::ui::UISlider";
    if (extension == "comboBox") return "loom::ui::UIComboBox";
    return "loom::ui::UIComponent";
}

const Item* FindItem(const std::vector<Package>& all, const Package& here, const std::string& src,
                     const Package** owner) {
    std::string pkg = here.name, item = src;
    if (src.rfind("ui://", 0) == 0) {
        auto rest = src.substr(5);
        auto slash = rest.find('/');
        if (slash != std::string::npos) {
            pkg = rest.substr(0, slash);
            item = rest.substr(slash + 1);
        } else {
            for (auto& p : all) {
                if (rest.rfind(p.id, 0) != 0) continue;
                for (auto& i : p.items) {
                    if (i.id == rest.substr(p.id.size())) {
                        *owner = &p;
                        return &i;
                    }
                }
            }
            return nullptr;
        }
    }
    for (auto& p : all) {
        if (p.name != pkg) continue;
        for (auto& i : p.items) {
            if (i.name == item) {
                *owner = &p;
                return &i;
            }
        }
    }
    return nullptr;
}

std::vector<Member> MembersOf(const std::vector<Package>& all, const Package& pkg, const Item& item) {
    std::vector<Member> out;
    std::set<std::string> used;
    auto add = [&](Member m) {
        if (!IsIdentifier(m.name) || !used.insert(m.name).second) return;
        out.push_back(std::move(m));
    };
    for (auto& c : item.doc.value("controllers", json::array()))
        add({"loom::ui::Controller", c.value("name", std::string()), "controller", "controller"});
    static const std::map<std::string, std::pair<std::string, std::string>> kTypes = {
        {"text", {"loom::ui::UITextField", "text"}},  {"richtext", {"loom::ui::UIRichText", "richtext"}},
        {"input", {"loom::ui::UIInput", "input"}},    {"image", {"loom::ui::UIImage", "image"}},
        {"loader", {"loom::ui::UILoader", "loader"}}, {"graph", {"loom::ui::UIGraph", "graph"}},
        {"group", {"loom::ui::UIGroup", "group"}},    {"list", {"loom::ui::UIList", "list"}},
    };
    for (auto& c : item.doc.value("children", json::array())) {
        std::string type = c.value("type", std::string("component"));
        std::string name = c.value("name", std::string());
        if (type == "component") {
            const Package* owner = nullptr;
            const Item* src = FindItem(all, pkg, c.value("src", std::string()), &owner);
            if (!src) {
                add({"loom::ui::UIComponent", name, "child", "component"});
            } else if (owner == &pkg && src->component) {
                add({"UI_" + src->name, name, "child",
                     src->extension.empty() ? "component" : src->extension});
            } else {
                add({src->component ? src->base : "loom::ui::UIImage", name, "child",
                     src->component ? (src->extension.empty() ? "component" : src->extension) : "image"});
            }
            continue;
        }
        auto it = kTypes.find(type);
        if (it != kTypes.end()) add({it->second.first, name, "child", it->second.second});
    }
    for (auto& t : item.doc.value("transitions", json::array()))
        add({"loom::ui::Transition", t.value("name", std::string()), "transition", "transition"});
    return out;
}

bool Load(const std::string& file, Package& out) {
    std::ifstream in(file);
    if (!in) {
        std::cerr << "ui_binding_gen: cannot read " << file << "\n";
        return false;
    }
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("name") || !doc.contains("items")) {
        std::cerr << "ui_binding_gen: " << file << " is not a package document\n";
        return false;
    }
    out.file = file;
    out.name = doc["name"].get<std::string>();
    out.id = doc.value("id", out.name);
    if (!IsIdentifier(out.name)) {
        std::cerr << "ui_binding_gen: package name " << out.name << " is not an identifier\n";
        return false;
    }
    for (auto& d : doc["items"]) {
        Item i;
        i.name = d.value("name", std::string());
        i.id = d.value("id", i.name);
        i.extension = d.value("extension", std::string());
        i.base = BaseOf(i.extension);
        i.component = d.value("type", std::string("component")) == "component";
        i.doc = d;
        out.items.push_back(std::move(i));
    }
    return true;
}

void WriteIfChanged(const std::string& path, const std::string& text) {
    std::ifstream in(path);
    std::stringstream old;
    old << in.rdbuf();
    if (in && old.str() == text) return;
    std::ofstream(path) << text;
}

void Generate(const std::vector<Package>& all, const Package& pkg, const std::string& dir) {
    std::ostringstream h, cpp;
    const std::string ns = "Quillmoor::" + pkg.name;
    h << "// Generated from the package document " << pkg.name << " by ui_binding_gen; do not edit.\n"
      << "#pragma once\n\n#include <memory>\n\n"
      << "#include \"platform/ui/Binding.h\"\n#include \"platform/ui/UIButton.h\"\n"
      << "#include \"platform/ui/UIText.h\"\n#include \"platform/ui/UIWidgets.h\"\n\n"
      << "namespace " << ns << " {\n\n";
    std::vector<const Item*> components;
    for (auto& i : pkg.items) {
        if (i.component && IsIdentifier(i.name)) components.push_back(&i);
    }
    for (auto* i : components) h << "class UI_" << i->name << ";\n";
    h << "\n";
    cpp << "// Generated from the package document " << pkg.name << " by ui_binding_gen; do not edit.\n"
        << "#include \"generated/ui/" << pkg.name << ".h\"\n\n#include \"platform/ui/UIPackage.h\"\n\n"
        << "namespace " << ns << " {\n\n";
    for (auto* i : components) {
        auto members = MembersOf(all, pkg, *i);
        std::string cls = "UI_" + i->name;
        h << "class " << cls << " : public " << i->base << " {\npublic:\n"
          << "    static constexpr const char* URL = \"ui://" << pkg.id << i->id << "\";\n"
          << "    static constexpr const char* PackageName = \"" << pkg.name << "\";\n"
          << "    static constexpr const char* ItemName = \"" << i->name << "\";\n\n";
        for (auto& m : members) h << "    " << m.type << "* m_" << m.name << " = nullptr;\n";
        h << "\n    // Null, with an error line, when the package is missing or does not fit.\n"
          << "    static std::shared_ptr<" << cls << "> CreateInstance();\n"
          << "    bool Bind(loom::ui::BindContext& context) override;\n};\n\n";
        cpp << "std::shared_ptr<" << cls << "> " << cls << "::CreateInstance() {\n"
            << "    return std::dynamic_pointer_cast<" << cls
            << ">(loom::ui::UIPackage::CreateObjectFromURL(URL));\n}\n\n"
            << "bool " << cls << "::Bind(loom::ui::BindContext& context) {\n"
            << "    if (!" << i->base << "::Bind(context)) return false;\n";
        for (auto& m : members) {
            if (m.kind == "controller")
                cpp << "    m_" << m.name << " = context.ControllerNamed(*this, \"" << m.name << "\");\n";
            else if (m.kind == "transition")
                cpp << "    m_" << m.name << " = context.TransitionNamed(*this, \"" << m.name << "\");\n";
            else
                cpp << "    m_" << m.name << " = context.Child<" << m.type << ">(*this, \"" << m.name
                    << "\", \"" << m.label << "\");\n";
        }
        cpp << "    return context.ok();\n}\n\n";
    }
    h << "// Registers every class above as the class of its item.\nstruct " << pkg.name
      << "Binder {\n    static void BindAll();\n};\n\n}  // namespace " << ns << "\n";
    cpp << "void " << pkg.name << "Binder::BindAll() {\n";
    for (auto* i : components)
        cpp << "    loom::ui::UIPackage::SetPackageItemExtension<UI_" << i->name << ">(UI_" << i->name
            << "::URL);\n";
    cpp << "}\n\n}  // namespace " << ns << "\n";
    WriteIfChanged(dir + "/" + pkg.name + ".h", h.str());
    WriteIfChanged(dir + "/" + pkg.name + ".cpp", cpp.str());
}

void GenerateIndex(const std::vector<Package>& all, const std::string& dir) {
    std::ostringstream h, cpp;
    h << "// Generated by ui_binding_gen; do not edit.\n#pragma once\n\n#include <string>\n#include "
         "<vector>\n\n"
      << "namespace Quillmoor {\n\n"
      << "// Registers the binding classes of every package, loaded now or later.\n"
      << "void BindAllUIPackages();\n\n"
      << "struct GeneratedUIBinding {\n    std::string package;\n    std::string item;\n    std::string "
         "url;\n};\n"
      << "// Every generated class, package by package.\n"
      << "const std::vector<GeneratedUIBinding>& GeneratedUIBindings();\n\n}  // namespace Quillmoor\n";
    cpp << "// Generated by ui_binding_gen; do not edit.\n#include \"generated/ui/UIBindings.h\"\n\n";
    for (auto& p : all) cpp << "#include \"generated/ui/" << p.name << ".h\"\n";
    cpp << "\nnamespace Quillmoor {\n\nvoid BindAllUIPackages() {\n";
    for (auto& p : all) cpp << "    " << p.name << "::" << p.name << "Binder::BindAll();\n";
    cpp << "}\n\nconst std::vector<GeneratedUIBinding>& GeneratedUIBindings() {\n"
        << "    static const std::vector<GeneratedUIBinding> all = {\n";
    for (auto& p : all) {
        for (auto& i : p.items) {
            if (i.component && IsIdentifier(i.name))
                cpp << "        {\"" << p.name << "\", \"" << i.name << "\", \"ui://" << p.id << i.id
                    << "\"},\n";
        }
    }
    cpp << "    };\n    return all;\n}\n\n}  // namespace Quillmoor\n";
    WriteIfChanged(dir + "/UIBindings.h", h.str());
    WriteIfChanged(dir + "/UIBindings.cpp", cpp.str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: ui_binding_gen <output folder> <package document>...\n";
        return 2;
    }
    std::string dir = argv[1];
    std::vector<Package> all;
    for (int i = 2; i < argc; ++i) {
        Package p;
        if (!Load(argv[i], p)) return 1;
        all.push_back(std::move(p));
    }
    for (auto& p : all) Generate(all, p, dir);
    GenerateIndex(all, dir);
    return 0;
}
