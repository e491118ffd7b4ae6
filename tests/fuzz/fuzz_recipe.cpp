// The recipe and processing-step parser on any text (read as UTF-8, as a recipe file is).
//
// Besides crashes and leaks it checks that a refusal names its line, and that a recipe
// written out, as text or as a file with comments, reads back as the same steps.
#include "fuzzsupport.h"
#include "recipe.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<Recipe> recipe = Recipe::parse(text, &error);
    if (!recipe) {
        Fuzz::check(error.startsWith(QLatin1String("line ")), "a refused recipe does not name its line");
        return 0;
    }

    // Number text keeps 15 digits, so the first writing may round a step's numbers; from then
    // on the recipe must stay as it is.
    const QString written = recipe->text();
    const std::optional<Recipe> again = Recipe::parse(written);
    Fuzz::check(again.has_value(), "a written recipe is refused");
    Fuzz::check(again->size() == recipe->size(), "a written recipe has other steps");
    Fuzz::check(again->text() == written, "a written recipe reads back differently");

    const QByteArray file = again->fileBytes({QStringLiteral("made by\r\nthe fuzzer"), QStringLiteral("#x")});
    const std::optional<Recipe> fromFile = Recipe::parse(QString::fromUtf8(file));
    Fuzz::check(fromFile.has_value() && *fromFile == *again, "a recipe file reads back as other steps");
    return 0;
}
