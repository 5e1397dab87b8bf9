#pragma once

// Sets (or, with nullptr, clears) environment variables for the object's
// lifetime; the old values come back in reverse order, so a name given twice
// ends as it began. Tests only: the environment is process-wide.

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ScopedEnv {
public:
    ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            Set(name, value);
        }
    }
    ScopedEnv(const char* name, const char* value) : ScopedEnv({{name, value}}) {}
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv({{name, value.c_str()}}) {}
    ~ScopedEnv()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            Set(it->name.c_str(), it->value ? it->value->c_str() : nullptr);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    static void Set(const char* name, const char* value)
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    std::vector<Saved> m_saved;
};
