/*
 * Holds form texts in memory so that language code can run without real windows. A test registers
 * components with Add, lets the code under test read and write them through ILangForms, and
 * inspects the results with At. Both sides work on the same nested map, form name first and object
 * name second, so a caption set through the interface is visible to the test at once.
 */
#pragma once

// Forms made of named components for the language tests: captions, hints,
// list or menu items with tags, widths. Only registered forms exist.

#include <map>
#include <string>
#include <vector>

#include "shell/langforms.h"

class FakeLangForms final : public Language::ILangForms {
public:
    struct Item {
        std::string text;
        int tag = 0;
    };
    struct Component {
        std::string caption;
        std::string hint;
        std::vector<Item> items;
        int width = 0;
    };
    using Form = std::map<std::string, Component, std::less<>>;

    // Adds a component (and its form).
    Component& Add(const std::string& form, const std::string& object, std::string caption = "x")
    {
        // operator[] creates whatever is missing. Adding the same object again replaces its
        // caption but keeps its hint, items and width.
        Component& c = forms[form][object];
        c.caption = std::move(caption);
        return c;
    }
    Component& At(const std::string& form, const std::string& object) { return forms.at(form).at(object); }

    bool FormExists(std::string_view form) const override { return forms.find(form) != forms.end(); }
    bool HasObject(std::string_view form, std::string_view object) const override
    {
        const auto f = forms.find(form);
        return f != forms.end() && f->second.find(object) != f->second.end();
    }
    void SetCaption(std::string_view form, std::string_view object, const std::string& text) override
    {
        Get(form, object).caption = text;
    }
    std::string Caption(std::string_view form, std::string_view object) const override
    {
        return Get(form, object).caption;
    }
    void SetHint(std::string_view form, std::string_view object, const std::string& text) override
    {
        Get(form, object).hint = text;
    }
    std::string Hint(std::string_view form, std::string_view object) const override { return Get(form, object).hint; }
    int ItemCount(std::string_view form, std::string_view object) const override
    {
        return static_cast<int>(Get(form, object).items.size());
    }
    void SetItemText(std::string_view form, std::string_view object, int index, const std::string& text) override
    {
        // at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and
        // throws too.
        Get(form, object).items.at(static_cast<std::size_t>(index)).text = text;
    }
    std::string ItemText(std::string_view form, std::string_view object, int index) const override
    {
        return Get(form, object).items.at(static_cast<std::size_t>(index)).text;
    }
    int ItemTag(std::string_view form, std::string_view object, int index) const override
    {
        return Get(form, object).items.at(static_cast<std::size_t>(index)).tag;
    }
    int TextWidth(std::string_view, std::string_view, const std::string& text) const override
    {
        // Counts 7 per byte, so "Song" is 28 wide and a two-byte UTF-8 letter counts as 14.
        return 7 * static_cast<int>(text.size());
    }
    void SetWidth(std::string_view form, std::string_view object, int width) override
    {
        Get(form, object).width = width;
    }

    // std::less<> lets find take a string_view directly, without building a std::string for each
    // lookup.
    std::map<std::string, Form, std::less<>> forms;

private:
    // The form and object must already be registered, because the results of find are used
    // unchecked; HasObject tells beforehand.
    Component& Get(std::string_view form, std::string_view object)
    {
        return forms.find(form)->second.find(object)->second;
    }
    const Component& Get(std::string_view form, std::string_view object) const
    {
        return forms.find(form)->second.find(object)->second;
    }
};
