/*
 * Turns link markup into display text and later turns a clicked caption back into something to
 * open. ConvertLinks finds each span, ParseLinkBody splits its body, and AddLink stores caption
 * and target at the same index of two arrays. A click passes through LinkClick and OpenLink to
 * ResolveLink, which searches those arrays, so the text has to go through SetMarkupText before its
 * clicks can be mapped.
 */
#include "core/linklabel.h"

#include <algorithm>
#include <cctype>

#include "core/mailcomposer.h"
#include "core/sysinfo.h"
#include "core/textconv.h"

namespace {

constexpr std::string_view kOpenTag = "<link>";
constexpr std::string_view kCloseTag = "</link>";

bool HasWebScheme(std::string_view target)
{
    std::string t = OSCommon::TrimBlanks(target);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 0x7F can be as plain char.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    return t.starts_with("http://") || t.starts_with("https://");
}

}  // namespace

std::string tLinkLabelHandler::SetMarkupText(std::string_view text)
{
    // ConvertLinks only appends, so without this the captions of an earlier text would still
    // answer clicks.
    m_captions.clear();
    m_targets.clear();
    return ConvertLinks(text);
}

void tLinkLabelHandler::AddLink(const std::string& caption, const std::string& target)
{
    m_captions.push_back(caption);
    m_targets.push_back(target);
}

// "page[Read]" records target "page" under caption "Read" and returns "Read". A body without a
// complete bracket pair is returned whole and not recorded; ResolveLink then takes the shown text
// itself as the target.
std::string tLinkLabelHandler::ParseLinkBody(std::string_view body)
{
    const std::size_t open = body.find('[');
    if (open == std::string_view::npos)
        return std::string(body);
    const std::size_t close = body.find(']', open + 1);
    if (close == std::string_view::npos)
        return std::string(body);
    const std::string target(body.substr(0, open));
    const std::string caption(body.substr(open + 1, close - open - 1));
    AddLink(caption, target);
    return caption;
}

// Works through the spans left to right, so the arrays hold the links in
// text order; text between and after the spans is copied as it is.
std::string tLinkLabelHandler::ConvertLinks(std::string_view text)
{
    std::string result;
    while (true) {
        const std::size_t open = text.find(kOpenTag);
        const std::size_t close = text.find(kCloseTag);
        if (open == std::string_view::npos || close == std::string_view::npos || close < open)
            break;
        const std::size_t bodyStart = open + kOpenTag.size();
        if (close < bodyStart)
            break;   // "<link>" and "</link>" overlap; not a pair
        const std::string shown = ParseLinkBody(text.substr(bodyStart, close - bodyStart));
        result.append(text.substr(0, open));
        result.append(kOpenTag);
        result.append(shown);
        result.append(kCloseTag);
        // Only the view's start moves, so the next search sees just the rest of the text and its
        // positions count from there.
        text.remove_prefix(close + kCloseTag.size());
    }
    result.append(text);
    return result;
}

tLinkLabelHandler::tResolvedLink tLinkLabelHandler::ResolveLink(const std::string& linkText) const
{
    std::string target = linkText;
    const auto it = std::find(m_captions.begin(), m_captions.end(), linkText);
    if (it != m_captions.end())
        target = m_targets[static_cast<std::size_t>(it - m_captions.begin())];
    if (target.find('@') != std::string::npos)
        return {tLinkKind::lkMail, target};
    if (!HasWebScheme(target))
        target = "http://" + target;
    return {tLinkKind::lkWeb, target};
}

void tLinkLabelHandler::LinkClick(int /*linkNumber*/, const std::string& linkText)
{
    OpenLink(linkText);
}

void tLinkLabelHandler::OpenLink(const std::string& linkText) const
{
    const tResolvedLink link = ResolveLink(linkText);
    // The system shows its own message when a target cannot be opened.
    if (link.Kind == tLinkKind::lkMail)
        MailComposer::ComposeMailMessage("", "", "", "", link.Target);
    else
        OSCommon::OpenDocument(link.Target);
}
