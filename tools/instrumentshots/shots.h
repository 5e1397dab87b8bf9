#pragma once

// One function per picture file; later instruments add theirs, either here or
// in a file of their own that registers its writer with a static Registrar.

#include <string>
#include <vector>

namespace InstrumentShots {

using tWriter = bool (*)(const std::string& dir);

// Writers registered from other files, in link order.
std::vector<tWriter>& RegisteredWriters();

struct Registrar {
    explicit Registrar(tWriter writer) { RegisteredWriters().push_back(writer); }
};

// Each writes dir + "/<name>.png" and answers whether it could.
bool WritePiano(const std::string& dir);
bool WriteImageSets(const std::string& dir);

}  // namespace InstrumentShots
