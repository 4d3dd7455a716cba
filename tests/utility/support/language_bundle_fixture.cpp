/*
 * Builds a Russian language bundle as XML text together with the table a loader should get from
 * it. Both come from the rows of bundleLines(): assembleDocument() joins the XML of the rows, and
 * languageBundleExpectedTable() collects their ids and decoded texts. The results are kept in
 * function-local statics, so they are built on first use and the accessors then hand out the same
 * objects. The position where the root element ends is noted during assembly and kept beside the
 * document it belongs to.
 */
#include "tests/utility/support/language_bundle_fixture.h"

#include <vector>

namespace testing_support {

namespace {

// One line of the bundle. Lines with an id add that id and the decoded text
// to the expected table; the others (comments, other elements, empty texts)
// add nothing.
struct BundleLine {
    const wchar_t* xml;
    // Null marks a row that the expected table leaves out; its text is null as well and is not
    // read.
    const wchar_t* id;
    // Spelled out separately from xml instead of being computed from it, so the expectation does
    // not depend on any decoder. The reference &#8470; in xml stands here as №, &amp; as a plain
    // ampersand, and CDATA content keeps its inner tags unchanged.
    const wchar_t* text;
};

// A new string needs one row here, and the document and the table both pick it up. The xml and the
// id and text of a row must agree, since nothing in this code compares them.
const std::vector<BundleLine>& bundleLines()
{
    // Row order matters, because it is the order of the document and also decides which text wins
    // for a repeated id. The id "sure" occurs twice, first with OK and near the end with a longer
    // text, so the table ends up with the longer one. Moving the correction above the first row
    // would reverse that.
    static const std::vector<BundleLine> lines = {
        {L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", nullptr, nullptr},
        {L"<!-- downloader strings, Russian; keep ids in step with the English bundle -->", nullptr, nullptr},
        {L"<StringBundle ver=\"1.3\">", nullptr, nullptr},
        {L"  <String id=\"Title_wndTitle\">Установщик Vantor</String>", L"Title_wndTitle", L"Установщик Vantor"},
        {L"  <String id=\"Label_installing_waiting\">Идёт установка, подождите…</String>", L"Label_installing_waiting",
         L"Идёт установка, подождите…"},
        {L"  <String id=\"Label_getversion_info\">Получение сведений о версии</String>", L"Label_getversion_info",
         L"Получение сведений о версии"},
        {L"  <String id=\"Label_downloading\">Загрузка %d%%</String>", L"Label_downloading", L"Загрузка %d%%"},
        {L"  <String id=\"Button_install_now\">Установить</String>", L"Button_install_now", L"Установить"},
        {L"  <String id=\"Button_install_fast\">Быстрая установка</String>", L"Button_install_fast",
         L"Быстрая установка"},
        {L"  <String id=\"Button_start_player\">Запустить</String>", L"Button_start_player", L"Запустить"},
        {L"  <String id=\"MsgBox_error\">Ошибка</String>", L"MsgBox_error", L"Ошибка"},
        {L"  <String id=\"MsgBox_accept_protocol\">Примите &quot;Пользовательское соглашение&quot;</String>",
         L"MsgBox_accept_protocol", L"Примите \"Пользовательское соглашение\""},
        {L"  <String id=\"MsgBox_error_path\">Путь содержит недопустимые символы: &lt; &gt; | ? *</String>",
         L"MsgBox_error_path", L"Путь содержит недопустимые символы: < > | ? *"},
        {L"  <String id=\"MsgBox_disk_notEnough\">Недостаточно места на диске</String>", L"MsgBox_disk_notEnough",
         L"Недостаточно места на диске"},
        {L"  <String id=\"Label_choice_path\">Папка установки:</String>", L"Label_choice_path", L"Папка установки:"},
        {L"  <String id=\"MSGBox_noice\">Уведомление</String>", L"MSGBox_noice", L"Уведомление"},
        {L"  <String id=\"MsgBox_exit\">Прервать установку?</String>", L"MsgBox_exit", L"Прервать установку?"},
        {L"  <String id=\"sure\">OK</String>", L"sure", L"OK"},
        {L"  <String id=\"cancel\">Отмена</String>", L"cancel", L"Отмена"},
        {L"  <String id=\"browser\">Обзор…</String>", L"browser", L"Обзор…"},
        {L"  <String id=\"Label_path_error\">Выберите другую папку</String>", L"Label_path_error",
         L"Выберите другую папку"},
        {L"  <String id=\"Button_install_define\">Настроить</String>", L"Button_install_define", L"Настроить"},
        {L"  <String id=\"Button_install_back\">Назад</String>", L"Button_install_back", L"Назад"},
        {L"  <String id=\"protocol_accept\"><![CDATA[Я принимаю <a href=\"eula\">соглашение</a> & правила]]></String>",
         L"protocol_accept", L"Я принимаю <a href=\"eula\">соглашение</a> & правила"},
        {L"  <String id=\"protocol_accept_btn\">Принять</String>", L"protocol_accept_btn", L"Принять"},
        {L"  <String id=\"progress_downloading_label\">Загружено: %s из %s</String>",
         L"progress_downloading_label", L"Загружено: %s из %s"},
        {L"  <String id=\"progress_downloading_label2\">Осталось: %s</String>", L"progress_downloading_label2",
         L"Осталось: %s"},
        {L"  <String id=\"progress_download_label\">Загрузка…</String>", L"progress_download_label", L"Загрузка…"},
        {L"  <String id=\"progress_install_label\">Установка…</String>", L"progress_install_label", L"Установка…"},
        {L"  <String id=\"progress_finish_label\">Готово</String>", L"progress_finish_label", L"Готово"},
        {L"  <String id=\"Label_installingapp_waiting\">Устанавливается игра…</String>",
         L"Label_installingapp_waiting", L"Устанавливается игра…"},
        {L"  <String id=\"homepage\">https://www.vantor.example/ru/?from=downloader&amp;v=2</String>", L"homepage",
         L"https://www.vantor.example/ru/?from=downloader&v=2"},
        {L"  <String id=\"error\">Ошибка &#8470;%d</String>", L"error", L"Ошибка №%d"},
        {L"  <String id=\"download_error_content\">Сбой загрузки.&#x0A;Проверьте подключение.</String>",
         L"download_error_content", L"Сбой загрузки.\nПроверьте подключение."},
        {L"  <String id=\"go_homePage\">На сайт</String>", L"go_homePage", L"На сайт"},
        {L"  <String id=\"installing_exit_tip\">Установка ещё не завершена</String>", L"installing_exit_tip",
         L"Установка ещё не завершена"},
        {L"  <!-- the two buttons of the agreement page -->", nullptr, nullptr},
        {L"  <String id='Reject'>Отклонить</String>", L"Reject", L"Отклонить"},
        {L"  <String id=\"Accept\">Принять</String>", L"Accept", L"Принять"},
        {L"  <String id=\"Yes\">Да</String>", L"Yes", L"Да"},
        {L"  <String id=\"No\">Нет</String>", L"No", L"Нет"},
        {L"  <String id=\"accept_protocol\">Я прочитал(а) и принимаю условия</String>", L"accept_protocol",
         L"Я прочитал(а) и принимаю условия"},
        {L"  <String id=\"titlename\">Vantor</String>", L"titlename", L"Vantor"},
        {L"  <String id=\"installSucess\">Установка завершена</String>", L"installSucess", L"Установка завершена"},
        {L"  <String id=\"googleDriver_downloadingPage\">Загрузка с Google Диска</String>",
         L"googleDriver_downloadingPage", L"Загрузка с Google Диска"},
        {L"  <String id=\"googleDriver_downloadLow\">Низкая скорость загрузки</String>", L"googleDriver_downloadLow",
         L"Низкая скорость загрузки"},
        {L"  <String id=\"googleDriver_downloadError\">Ошибка загрузки с Google Диска</String>",
         L"googleDriver_downloadError", L"Ошибка загрузки с Google Диска"},
        {L"  <String id=\"install_error_tip\">Не удалось установить (%d)</String>", L"install_error_tip",
         L"Не удалось установить (%d)"},
        {L"  <String id=\"download_error_tip\">Не удалось загрузить</String>", L"download_error_tip",
         L"Не удалось загрузить"},
        {L"  <String id=\"reDownload\">Повторить</String>", L"reDownload", L"Повторить"},
        {L"  <String id=\"facebook\">Мы в Facebook</String>", L"facebook", L"Мы в Facebook"},
        {L"  <String id=\"download_error_tip2\">Скачайте установщик в браузере</String>", L"download_error_tip2",
         L"Скачайте установщик в браузере"},
        {L"  <String id=\"downloadBybrowser\">Скачать в браузере</String>", L"downloadBybrowser",
         L"Скачать в браузере"},
        {L"  <String id=\"download_slowtip\">Загрузка идёт медленно?</String>", L"download_slowtip",
         L"Загрузка идёт медленно?"},
        {L"  <String id=\"download_close\">Закрыть</String>", L"download_close", L"Закрыть"},
        // Not strings: skipped by the loader.
        {L"  <Font name=\"Segoe UI\" size=\"12\"/>", nullptr, nullptr},
        {L"  <String id=\"reserved_empty\"></String>", nullptr, nullptr},
        {L"  <String id=\"\">orphan text</String>", nullptr, nullptr},
        // A late correction: the later text wins.
        {L"  <String id=\"sure\">Да, продолжить</String>", L"sure", L"Да, продолжить"},
        {L"</StringBundle>", nullptr, nullptr},
    };
    return lines;
}

// Ends each row with CR LF and stores through rootEnd the length reached just after the closing
// root tag, before that row's own line break. As the closing tag is the last row, a document of N
// characters has its root end at N - 2. The offset counts wchar_t units: it is not a byte offset
// into a UTF-8 copy, where each Cyrillic letter takes two bytes.
std::wstring assembleDocument(size_t* rootEnd)
{
    std::wstring document;
    for (const BundleLine& line : bundleLines()) {
        document += line.xml;
        // The wstring makes this a comparison of contents; two bare pointers would compare
        // addresses. The row must match exactly, so indenting the closing tag in the list would
        // leave rootEnd unset.
        if (std::wstring(line.xml) == L"</StringBundle>") {
            *rootEnd = document.size();
        }
        document += L"\r\n";
    }
    return document;
}

struct AssembledBundle {
    // Must stay declared before document. Members are initialised in declaration order, so rootEnd
    // becomes 0 first and the initialiser of document then writes the real offset into it. In the
    // reverse order the 0 would overwrite that offset.
    size_t rootEnd = 0;
    std::wstring document = assembleDocument(&rootEnd);
};

const AssembledBundle& assembledBundle()
{
    // One static object holds text and offset, so both accessors describe the same assembly and
    // the references they return stay valid until the program's statics are destroyed.
    static const AssembledBundle bundle;
    return bundle;
}

}  // namespace

const std::wstring& languageBundleDocument() { return assembledBundle().document; }

// The first languageBundleRootEnd() characters of the document end with the closing root tag, so a
// test can cut or append there without searching for it.
size_t languageBundleRootEnd() { return assembledBundle().rootEnd; }

const std::map<std::wstring, std::wstring>& languageBundleExpectedTable()
{
    // The lambda runs once, when the static is initialised; later calls return the finished table.
    static const std::map<std::wstring, std::wstring> table = [] {
        std::map<std::wstring, std::wstring> result;
        for (const BundleLine& line : bundleLines()) {
            // The check also protects the next line, as a std::wstring key cannot be built from a
            // null pointer.
            if (line.id != nullptr) {
                // Assignment through operator[] lets a later row replace an earlier text, whereas
                // insert() or emplace() would keep the first one and miss the correction to
                // "sure".
                result[line.id] = line.text;
            }
        }
        return result;
    }();
    return table;
}

}  // namespace testing_support
