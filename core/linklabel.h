#pragma once

// Links in lesson introductions. Authors write <link>target[caption]</link>;
// the label shows <link>caption</link> and reports clicks by the shown text,
// which the handler maps back to its target: a mail address opens a new mail
// message, anything else the web browser. Main thread only.

#include <string>
#include <string_view>
#include <vector>

class tLinkLabelHandler {
public:
    enum class tLinkKind { lkWeb, lkMail };
    struct tResolvedLink {
        tLinkKind Kind;
        std::string Target;   // web targets carry their scheme ("http://" added when missing)
    };

    // Records the links of text (afresh) and returns it with every link body
    // reduced to its caption.
    std::string SetMarkupText(std::string_view text);
    // Label click handler: the link number is not used.
    void LinkClick(int linkNumber, const std::string& linkText);
    // Opens the target that belongs to the shown caption.
    void OpenLink(const std::string& linkText) const;
    // What OpenLink would open, without opening it.
    tResolvedLink ResolveLink(const std::string& linkText) const;

    void AddLink(const std::string& caption, const std::string& target);
    // Splits "target[caption]" and records the pair; returns the text to show.
    std::string ParseLinkBody(std::string_view body);
    // Converts the links of text in text order.
    std::string ConvertLinks(std::string_view text);

    const std::vector<std::string>& Captions() const { return m_captions; }
    const std::vector<std::string>& Targets() const { return m_targets; }

private:
    std::vector<std::string> m_captions;   // same length as m_targets
    std::vector<std::string> m_targets;
};
