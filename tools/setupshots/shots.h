#pragma once

// One writer per dialog file; each registers itself with a static Registrar
// and writes its pictures as dir + "/<name>.png".

#include <string>
#include <vector>

class QWidget;

namespace SetupShots {

using tWriter = bool (*)(const std::string& dir);

std::vector<tWriter>& RegisteredWriters();

struct Registrar {
    explicit Registrar(tWriter writer) { RegisteredWriters().push_back(writer); }
};

// Lays the widget out, grabs it and saves dir + "/" + name + ".png".
bool Save(QWidget& widget, const std::string& dir, const std::string& name);

}  // namespace SetupShots
