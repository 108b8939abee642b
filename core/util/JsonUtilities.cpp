/*
 * Reads whole files into strings and strips the quotation marks around embedded objects.
 */
#include "core/util/JsonUtilities.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Quillmoor {

std::string JsonUtilities::ReadFileToString(const std::string& path) {
    // Binary mode keeps line endings as they are in the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("JsonUtilities.ReadFileToString: cannot open '" + path + "'");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string JsonWrapper::TryValidateJsonString(std::string_view value) {
    if (value.size() < 2) return std::string(value);
    std::string out;
    out.reserve(value.size());
    out.push_back(value.front());
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        // {"a":"{"b":1}"} becomes {"a":{"b":1}}. Neighbours are read from the input, not from the
        // output, so earlier drops do not affect the test.
        if (value[i] == '"' && (value[i + 1] == '{' || value[i - 1] == '}')) continue;
        out.push_back(value[i]);
    }
    out.push_back(value.back());
    return out;
}

}  // namespace Quillmoor
