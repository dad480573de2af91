// TMotorItem's clearing and copying (the record's ID kept) and the motor list's look-up by ID.
#include "fancomp/KesvanMotors.h"

void TMotorItem::Clear()
{
    const int keep = DS_ID;
    *this = TMotorItem();
    DS_ID = keep;
}

void TMotorItem::Assign(const TMotorItem& Source)
{
    const int keep = DS_ID;
    *this = Source;
    DS_ID = keep;
}

TMotorItem* TMotorList::AddItem()
{
    return Append(std::make_unique<TMotorItem>());
}

TMotorItem* TMotorList::FindByID(int ID) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->MotID == ID)
            return GetItem(i);
    return nullptr;
}

TMotorList::TMotorList()
    : DBCom(std::make_unique<TWKADOCom>())
{
}

TMotorList::~TMotorList() = default;
