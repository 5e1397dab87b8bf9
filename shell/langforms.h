#pragma once

// How language texts reach the controls of the forms: the text tables name
// a form by its class name ("tCantorixMain") and a component by its object
// name ("Menu_File"); the windows implement ILangForms over their widgets
// (findChild on the registered forms), tests over a fake. Main thread.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Language {

// A text that cannot be put where its table says: the form lacks the
// component or the list lacks the entry. Ends the loading of the file.
class ELanguageAssignError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ILangForms {
public:
    virtual ~ILangForms() = default;

    // True when the form is created and registered. Targets on a form that
    // does not exist are passed over; a registered form must hold every
    // component its rows name.
    virtual bool FormExists(std::string_view form) const = 0;
    // False when the form has no component of that name.
    virtual bool HasObject(std::string_view form, std::string_view object) const = 0;

    // Caption of a form (object empty), label, button, group box, tab,
    // menu item or action; for an action also of everything linked to it.
    virtual void SetCaption(std::string_view form, std::string_view object, const std::string& text) = 0;
    virtual std::string Caption(std::string_view form, std::string_view object) const = 0;
    // Hint (tooltip) of a control or action.
    virtual void SetHint(std::string_view form, std::string_view object, const std::string& text) = 0;
    virtual std::string Hint(std::string_view form, std::string_view object) const = 0;

    // Entries of a list (combo box, radio group, check list box) or the
    // items of a menu, by index from 0; a menu's separators count as items,
    // as in the menu definitions the indices come from.
    virtual int ItemCount(std::string_view form, std::string_view object) const = 0;
    virtual void SetItemText(std::string_view form, std::string_view object, int index, const std::string& text) = 0;
    virtual std::string ItemText(std::string_view form, std::string_view object, int index) const = 0;
    // The Tag of a menu item; 0 when it has none.
    virtual int ItemTag(std::string_view form, std::string_view object, int index) const = 0;

    // Toolbar buttons sized to their caption: the caption's width in the
    // button's font, and the button's width.
    virtual int TextWidth(std::string_view form, std::string_view object, const std::string& text) const = 0;
    virtual void SetWidth(std::string_view form, std::string_view object, int width) = 0;
};

}  // namespace Language
