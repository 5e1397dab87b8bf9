#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "core/datafolder.h"
#include "core/languages.h"

namespace fs = std::filesystem;

namespace {

// The help folder that the program's own lookup finds for English in this
// build tree (bin/../share/cantorix/Language/English_US/).
std::string EnglishHelpFolder()
{
    unsetenv("CANTORIX_RESOURCES");
    DataAxs::InitBundleFolders();
    std::string folder;
    OSCommon::FindHelpFolder("English_US", DataAxs::Folders().LanguageDir, folder);
    return folder;
}

std::string TextOf(const pugi::xml_node& node)
{
    std::string text;
    for (const pugi::xpath_node& t : node.select_nodes(".//text()"))
        text += t.node().value();
    return text;
}

// Every local href and src of a page names a file of the folder.
void ExpectLinksResolve(const pugi::xml_document& doc, const std::string& folder, const std::string& page)
{
    for (const char* attribute : {"href", "src"}) {
        const std::string query = std::string("//*[@") + attribute + "]";
        for (const pugi::xpath_node& n : doc.select_nodes(query.c_str())) {
            std::string target = n.node().attribute(attribute).value();
            if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0)
                continue;
            target = target.substr(0, target.find('#'));
            EXPECT_TRUE(fs::is_regular_file(folder + target)) << page << " -> " << target;
        }
    }
}

}  // namespace

// Every help-context number the windows pass, and the start page, opens a page
// that exists, is well-formed, has a title, carries real text and whose links
// and pictures all resolve.
TEST(HelpPages, EveryContextNumberOpensACompletePage)
{
    const std::string folder = EnglishHelpFolder();
    ASSERT_FALSE(folder.empty()) << "no English help folder beside the language files";

    std::set<std::string> pages{std::string(OSCommon::kHelpStartPage)};
    for (int context = 10002; context <= 10081; ++context) {
        std::string page;
        OSCommon::HelpContextToFile(context, page);
        pages.insert(page);
    }
    EXPECT_EQ(pages.size(), 54u);   // the 54 pages of their own, the start page among them

    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed = doc.load_file((folder + page).c_str());
        ASSERT_TRUE(parsed) << parsed.description();
        const pugi::xml_node html = doc.child("html");
        ASSERT_TRUE(html);
        EXPECT_FALSE(std::string(html.child("head").child_value("title")).empty());
        const std::string text = TextOf(html.child("body").child("main"));
        EXPECT_GE(text.size(), 400u);
        for (const char* placeholder : {"lorem", "TODO", "xxx"})
            EXPECT_EQ(text.find(placeholder), std::string::npos) << placeholder;
        ExpectLinksResolve(doc, folder, page);
    }
}

// Every page leads back to the start page, so a reader never ends in a dead end.
TEST(HelpPages, EveryPageLinksBackToTheStartPage)
{
    const std::string folder = EnglishHelpFolder();
    ASSERT_FALSE(folder.empty());
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".html")
            continue;
        ++count;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(entry.path().c_str())) << entry.path();
        const std::string query = "//a[@href='" + std::string(OSCommon::kHelpStartPage) + "']";
        EXPECT_FALSE(doc.select_nodes(query.c_str()).empty()) << entry.path().filename();
    }
    EXPECT_EQ(count, 54);
}
