/*
 * Stands in for real dialogs by storing what a call was given and then taking the front entry of
 * the queue for its kind. Message boxes and message dialogs share one queue of answers and one
 * list of boxes, so a test must queue answers in the order the two appear. File, folder and text
 * dialogs return false on an empty queue and leave the caller's value untouched. Progress calls
 * overwrite the last state, except that the texts are collected.
 */
#pragma once

// Scripted dialog host for tests: records every box and answers from a queue.

#include <deque>
#include <string>
#include <vector>

#include "core/dialoghelpers.h"

class FakeDialogHost final : public DialogHelpers::IDialogHost {
public:
    struct Box {
        std::string message;
        std::string details;
        int flags;
    };

    // Answers handed out in order; when empty, boxes answer defaultAnswer.
    std::deque<int> answers;
    int defaultAnswer = DialogHelpers::idCancel;
    std::vector<Box> boxes;

    // File dialogs: each confirmed answer is a list of chosen paths; an empty
    // queue means "cancelled".
    std::deque<std::vector<std::string>> fileAnswers;
    std::vector<DialogHelpers::FileDialogRequest> fileRequests;

    std::deque<std::string> folderAnswers;
    std::vector<std::string> folderCaptions;
    std::vector<std::string> folderStarts;
    // Text entries: each confirmed answer is the text typed; empty = cancelled.
    std::deque<std::string> inputAnswers;
    std::vector<std::string> inputPrompts;
    std::vector<int> messageDlgTypes;
    std::vector<std::string> progressTexts;
    bool progressVisible = false;
    int progressMax = 0;
    int progressPos = 0;

    int MessageBox(const std::string& message, const std::string& details, int flags) override
    {
        boxes.push_back({message, details, flags});
        return Next();
    }
    int MessageDlg(const std::string& text, int dialogType, int) override
    {
        // Message dialogs have no details or flags to record, so the type goes into its own list,
        // which is shorter than boxes when both kinds were shown.
        boxes.push_back({text, {}, 0});
        messageDlgTypes.push_back(dialogType);
        return Next();
    }
    bool FileDialog(const DialogHelpers::FileDialogRequest& request, std::vector<std::string>& chosen) override
    {
        // Recorded before the queue is looked at, so cancelled dialogs are counted as well.
        fileRequests.push_back(request);
        if (fileAnswers.empty())
            return false;
        chosen = fileAnswers.front();
        fileAnswers.pop_front();
        return true;
    }
    bool SelectFolder(const std::string& caption, std::string& folder) override
    {
        folderCaptions.push_back(caption);
        // Must be stored before the answer overwrites folder below.
        folderStarts.push_back(folder);
        if (folderAnswers.empty())
            return false;
        folder = folderAnswers.front();
        folderAnswers.pop_front();
        return true;
    }
    bool InputQuery(const std::string&, const std::string& prompt, std::string& text) override
    {
        inputPrompts.push_back(prompt);
        if (inputAnswers.empty())
            return false;
        text = inputAnswers.front();
        inputAnswers.pop_front();
        return true;
    }
    void ShowProgressText(const std::string& text) override
    {
        progressTexts.push_back(text);
        progressVisible = true;
    }
    void SetProgress(int maximum, int position) override
    {
        progressMax = maximum;
        progressPos = position;
    }
    void HideProgress() override { progressVisible = false; }
    void ProcessEvents() override {}

private:
    // A queued answer is used once, while defaultAnswer serves as often as it is needed.
    int Next()
    {
        if (answers.empty())
            return defaultAnswer;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
};
