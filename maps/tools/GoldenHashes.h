#pragma once
// The hash checks print their lines and, given "--expect FILE", compare them
// with the golden file: a different line means a peer built with another
// compiler or flags would see a different map.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace Quillmoor::Maps::Tools {

// Prints the lines and answers the exit code: 1 when "--expect FILE" was given
// and the file holds other lines.
inline int PrintAndCompareWithGolden(int argc, char** argv, const std::string& lines, const char* what) {
    std::cout << lines;
    if (argc == 3 && std::string(argv[1]) == "--expect") {
        std::ifstream file(argv[2]);
        std::stringstream expected;
        expected << file.rdbuf();
        if (expected.str() != lines) {
            std::cerr << what << " hashes differ from " << argv[2] << ":\n" << expected.str();
            return 1;
        }
    }
    return 0;
}

}  // namespace Quillmoor::Maps::Tools
