#pragma once

// The model behind the home screen: the training modes the logged-in user
// can choose (built-in standard and jazz courses, the further courses of the
// mode of work, free practice, practice from a setup file), which one is
// current, the areas it offers, a lesson plan's groups and lessons, and the
// Begin button's state. Each choice goes straight into the mode of work.
// Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/coursestates.h"

inline constexpr std::uint16_t kAllAreasMask = 0x7FFE;

// What the home screen reads of a course file's header.
struct tHomeCourseLesson {
    std::uint8_t Area = 0;   // 1..14
    std::string Name;
};
struct tHomeCourseGroup {
    std::string Name;
    std::vector<tHomeCourseLesson> Lessons;
};
struct tHomeCourseHeader {
    std::string Title;
    std::string Description;
    std::uint8_t Grouping = 1;   // 2: a lesson plan, its groups under area 0
    std::string FileName;
    std::vector<tHomeCourseGroup> Areas[15];
};

// The services behind the manager: course files, classes, the kernel and
// the main window.
class IHomeScreenServices {
public:
    virtual ~IHomeScreenServices() = default;
    // Path of built-in course 0 (standard) or 1 (jazz); empty when missing.
    virtual std::string FindStandardCourse(int index) = 0;
    // Null when the file cannot be read.
    virtual std::unique_ptr<tHomeCourseHeader> ReadCourseHeader(const std::string& path) = 0;
    // False when the class no longer exists.
    virtual bool FindClass(std::int32_t classId, std::string& name, std::string& coursePath) = 0;
    virtual std::string CachedCourseTitle(const std::string& path) = 0;
    // Loads a lesson-plan course for the current user; false when it fails.
    virtual bool OpenCourse(const tHomeCourseHeader& header) = 0;
    virtual bool CourseEditorOpen() = 0;
    virtual bool SelectingExercise() = 0;
    virtual void SetAreaActionEnabled(int area, bool enabled) = 0;
    virtual void PostSelectExercise(int area) = 0;   // WM_SELECTEXERCISE to the main form
    virtual std::string ExerciseDescription(int area) = 0;
};

// Over the program's courses, classes and kernel; posts through the installed main-form poster.
std::unique_ptr<IHomeScreenServices> CreateProgramHomeScreenServices(std::function<void(int)> postSelect);

class tTrainingModeItem {
public:
    tTrainingModeItem(tExSetupType modeKind, std::unique_ptr<tHomeCourseHeader> header, std::uint8_t stateKind,
                      std::int32_t key);

    bool IsLessonPlan() const { return Header && Header->Grouping == 2; }
    std::uint16_t GetAreaMask() const;
    // Opens a lesson plan's course once; false for every other item.
    bool GetCourse(IHomeScreenServices& services);

    std::unique_ptr<tHomeCourseHeader> Header;
    bool CourseOpen = false;
    bool Enabled;
    tExSetupType ModeKind;
    std::uint8_t StateKind;
    std::int32_t Key;
    std::string Title;
    std::uint8_t ExtraButton = 0;   // 0 none, 1 open setup, 2 choose course, 3 next assignment
    std::string NextAssignmentText;
};

class tTrainingModeList {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    tTrainingModeItem* GetItem(int index) const;
    tTrainingModeItem* GetCurrent() const { return GetItem(CurrentIndex); }
    void SelectByKey(std::int32_t key);
    // Items 0 and 1 are made once and kept; the rest is rebuilt.
    void Rebuild(const tCXCurrentMode& mode, IHomeScreenServices& services);

    int CurrentIndex = -1;

private:
    std::vector<std::unique_ptr<tTrainingModeItem>> m_items;
};

// The Begin button as the manager sees it.
class IBeginButton {
public:
    virtual ~IBeginButton() = default;
    virtual void SetEnabled(bool enabled) = 0;
};

class tHomeScreenManager {
public:
    tHomeScreenManager(IBeginButton& beginButton, IHomeScreenServices& services);

    // The mode of work the choices go into; null: nothing to show.
    void SetMode(tCXCurrentMode* mode) { m_mode = mode; }
    void Refresh();
    bool SetSelection(int code);
    std::string GetInfoTitle() const;
    std::string GetInfoText() const;
    void SelectMode(int index);
    void SelectArea(int area);
    void SelectLesson(int group, int lesson);
    int GetDefaultArea() const;
    void BeginClick();

    int HoverCode = 0;
    std::uint8_t SelectionKind = 0;   // 0 none, 1 course item, 2 other mode, 3 area
    std::uint8_t SelectedArea = 0;
    int SelectedItem = 0;
    std::function<void(const tTrainingModeList&)> OnModesRebuilt;
    std::function<void(std::uint16_t mask, int defaultArea)> OnAreas;
    std::function<void(int group, int lesson)> OnGroups;
    std::function<void(int group, int lesson)> OnLessons;
    std::function<void(const std::string&)> OnLessonInfo;
    tTrainingModeList Modes;

private:
    bool PositionValid(const tTrainingModeItem& item, int group, int lesson) const;

    IBeginButton& m_begin;
    IHomeScreenServices& m_services;
    tCXCurrentMode* m_mode = nullptr;
};

namespace HomeScreen {
// The format with its first "%s" replaced by the argument, taken literally.
std::string FormatOne(const std::string& format, const std::string& argument);
}  // namespace HomeScreen
