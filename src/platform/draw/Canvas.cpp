/*
 * Supplies a text style with every field at its default.
 */
#include "platform/draw/Canvas.h"

namespace engine
{

TextStyle DefaultTextStyle()
{
    return TextStyle{};
}

} // namespace engine
