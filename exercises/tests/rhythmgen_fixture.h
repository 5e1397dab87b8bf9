#pragma once

// What the generator tests share: a voice inside its voice list, laid out by
// hand so a test sees what a generator wrote, and a dialog host that counts
// the boxes by their text.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/dialoghelpers.h"
#include "core/tests/fake_dialog_host.h"
#include "music/voicelists.h"

struct GeneratorSheet {
    tCXVoiceListStaff list{true, 0};
    tCXStaffVoice* voice = nullptr;
    GeneratorSheet()
    {
        auto owned = std::make_unique<tCXStaffVoice>(true);
        voice = owned.get();
        voice->SetLayoutOn(false);
        list.Add(std::move(owned));
    }
    std::vector<int> Pitches() const
    {
        std::vector<int> pitches;
        for (const tCXNoteEx* note : *voice)
            pitches.push_back(note->GetPitch());
        return pitches;
    }
};

class GeneratorBoxes {
public:
    GeneratorBoxes() : m_scope(host) {}
    int Count(const std::string& text) const
    {
        return static_cast<int>(std::count_if(host.boxes.begin(), host.boxes.end(),
                                              [&](const auto& box) { return box.message == text; }));
    }
    FakeDialogHost host;

private:
    DialogHelpers::ScopedDialogHost m_scope;
};
