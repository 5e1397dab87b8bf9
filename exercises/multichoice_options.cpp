/*
 * Fills the answer list's options in two passes over SelectedItems. Setup empties the list,
 * appends one option per item and groups them by size; each new question then refills those
 * options in place by index, with tones shifted to fit its root. The tones are first laid out in a
 * temporary voice and then handed to the option. Without an answer list or option list, setup
 * leaves options and grouping alone.
 */
#include "exercises/multichoice_options.h"

#include <array>

#include "core/exerciseid.h"
#include "instruments/manager.h"
#include "music/answeroptions.h"
#include "music/voicelists.h"
#include "music/voices.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtGroupCaptionFirst = 525;   // 3, 4, 5 or more tones

}  // namespace

// kObPlayStyles is a bit position, not a mask, hence the shift; the OR keeps bits set by the base
// constructors.
tExMultipleChoice::tExMultipleChoice() { OptionBits |= 1u << kObPlayStyles; }

void tExMultipleChoice::ApplySetup()
{
    tExQuestionList::ApplySetup();
    tCXVoiceListEdit* list = EditList();
    if (!list || !list->AnswerOptions())
        return;
    // Cleared first, because the loop below only appends. Leftovers would shift the indexes by
    // which ChooseQuestion finds its options.
    list->AnswerOptions()->Clear();
    for (std::uint8_t item : SelectedItems)
        AddMultipleChoiceOption(-1, item);
    // Grouping counts the tones of each option, so it has to follow the filling.
    GroupChoicesBySize();
    if (AnswerManager())
        AnswerManager()->ChoicesChanged();
}

bool tExMultipleChoice::ChooseQuestion()
{
    if (!ChooseListQuestion())
        return false;
    // Runs after the question is chosen, since BuildOptions reads its item, root and variant.
    // Option i is taken to stand for SelectedItems[i], the order in which setup appended them.
    if (HasOption(kObOptionList))
        for (std::size_t i = 0; i < SelectedItems.size(); ++i)
            AddMultipleChoiceOption(static_cast<int>(i), SelectedItems[i]);
    return true;
}

void tExMultipleChoice::AddMultipleChoiceOption(int existing, int item)
{
    tCXVoiceListEdit* list = EditList();
    if (!list || !list->AnswerOptions())
        return;
    tCXMultiChoiceOptionsList& options = *list->AnswerOptions();
    tCXMultiChoiceOption* option = existing >= 0 ? options.GetOption(existing) : nullptr;
    if (option) {
        // Only the tones are replaced on reuse; Name and ItemIndex stay as they were when the
        // option was made.
        option->Clear();
    } else {
        auto made = std::make_unique<tCXMultiChoiceOption>();
        made->Name = Items[static_cast<std::size_t>(item)].Name;
        made->ItemIndex = item;
        option = made.get();
        options.Add(std::move(made));
    }
    option->Mark = qrNotSelected;
    tCXStaffVoice temp(true, "Temp voice used in tExMultipleChoice.AddMultipleChoiceOption");
    temp.SetKey(&list->Key());
    temp.SetLayoutOn(false);
    BuildOptions(*option, temp, item);
    option->AddNotes(temp);
}

void tExMultipleChoice::BuildOptions(tCXMultiChoiceOption& option, tCXVoice& voice, int item)
{
    (void)option;
    const tToneIdItem& entry = Items[static_cast<std::size_t>(item)];
    if (entry.Variants.empty())
        return;
    const int count = static_cast<int>(entry.Variants.size());
    int v = 0;
    // Modes 1 and 2 follow the question's variant where the item has it. With CurrentVariant 3 and
    // an item of two variants, mode 2 falls back to variant 1 and mode 1 to variant 0.
    if (VariantMode == 1 || VariantMode == 2)
        v = CurrentVariant < count ? CurrentVariant : (VariantMode == 2 && count > 1 ? 1 : 0);
    // These defaults hold while CurrentItem is 0, as well as for a current item without variants.
    int root = 60;
    int degree = 0;
    const tCXVoiceListEdit* list = EditList();
    if (CurrentItem != 0 && !Items[CurrentItem].Variants.empty()) {
        const tToneIdItem& current = Items[CurrentItem];
        const bool descendingInterval =
            ExerciseNumber == ex2IntvID && list && (list->PlayType().PlayChoice() == pcDescending || DescendingQuestion);
        // A descending interval is lined up on its second tone. With CurrentRoot 60, a question
        // tone of 7 and an option tone of 4, root becomes 60 - (4 - 7) = 63, and 63 + 4 equals 60
        // + 7. The degree is shifted likewise in steps, to match the spelling.
        if (descendingInterval && entry.Variants[0].count > 1 && current.Variants[0].count > 1) {
            const tToneItem& optionTone = entry.Variants[0].tones[1];
            const tToneItem& questionTone = current.Variants[0].tones[1];
            root = CurrentRoot - (optionTone.pitch - questionTone.pitch);
            degree = ReferenceDegree - (NoteDef::ToneItemStep(optionTone) - NoteDef::ToneItemStep(questionTone));
        } else {
            // Otherwise the first tones are lined up. The question's variant is capped at its last
            // one, so the index stays within the list.
            const int cv = std::min<int>(CurrentVariant, static_cast<int>(current.Variants.size()) - 1);
            const tToneItem& optionTone = entry.Variants[static_cast<std::size_t>(v)].tones[0];
            const tToneItem& questionTone = current.Variants[static_cast<std::size_t>(cv)].tones[0];
            root = CurrentRoot - (optionTone.pitch - questionTone.pitch);
            degree = ReferenceDegree - (NoteDef::ToneItemStep(optionTone) - NoteDef::ToneItemStep(questionTone));
        }
    }
    BuildToneVoice(voice, item, DescendingQuestion, degree, root, v);
}

void tExMultipleChoice::GroupChoicesBySize()
{
    tCXVoiceListEdit* list = EditList();
    if (!list || !list->AnswerOptions())
        return;
    tCXMultiChoiceOptionsList& options = *list->AnswerOptions();
    // Options with fewer than three or more than nine tones belong to no group: they are not
    // counted and their kind is left alone.
    auto groupOf = [](int tones) { return tones == 3 ? 0 : tones == 4 ? 1 : (tones >= 5 && tones <= 9) ? 2 : -1; };
    std::array<int, 3> counts{};
    for (int i = 0; i < options.Count(); ++i)
        if (const int g = groupOf(options.Item(i)->Count()); g >= 0)
            ++counts[static_cast<std::size_t>(g)];
    int groups = 0;
    for (int c : counts)
        groups += c > 0 ? 1 : 0;
    if (groups < 2) {
        options.LayoutMode = kOptionLayoutRows;
        return;
    }
    options.LayoutMode = kOptionLayoutGrouped;
    // Captions are numbered without gaps. With only three-tone and five-tone options, caption
    // becomes {0, -1, 1} and the texts used are 525 and 527.
    std::array<int, 3> caption{-1, -1, -1};
    int next = 0;
    for (int g = 0; g < 3; ++g)
        if (counts[static_cast<std::size_t>(g)] > 0) {
            caption[static_cast<std::size_t>(g)] = next;
            options.SetText(next, LangText(kTxtGroupCaptionFirst + g));
            ++next;
        }
    for (int i = 0; i < options.Count(); ++i)
        if (const int g = groupOf(options.Item(i)->Count()); g >= 0)
            options.Item(i)->SetKind(static_cast<std::uint8_t>(caption[static_cast<std::size_t>(g)]));
}
