#pragma once
// JSON helpers over the project's JSON library. Reading a file that cannot be
// opened, or parsing malformed text, throws with a message that says which.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Quillmoor {

class JsonUtilities {
public:
    static std::string ReadFileToString(const std::string& path);
    template <class T>
    static T Deserialize(std::string_view serializedString) {
        return nlohmann::json::parse(serializedString).get<T>();
    }
};

class JsonWrapper {
public:
    template <class T>
    static T DeserializeObject(std::string_view value) {
        return JsonUtilities::Deserialize<T>(value);
    }
    // Repairs a document in which an object was written as a quoted string:
    // drops every quotation mark directly before "{" or directly after "}",
    // keeping the first and the last character. Shorter texts stay as they are.
    static std::string TryValidateJsonString(std::string_view value);
};

}  // namespace Quillmoor
