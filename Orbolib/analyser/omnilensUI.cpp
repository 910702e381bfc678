#include "omnilensUI.h"

#include "omnilensIO.h"

omnilensUI::omnilensUI (omnilens& t)
    : tap (&t)
{
}

omnilens* omnilensUI::getTap() const
{
    return tap.get();
}

omnilensIOUI::omnilensIOUI (omnilensIO& p)
    : omnilensUI (p.getPost())
    , pair (&p)
{
}

omnilensIO* omnilensIOUI::getPair() const
{
    return pair.get();
}
