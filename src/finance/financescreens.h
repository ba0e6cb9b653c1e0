#pragma once
// Registers the finance screens: the two ledgers, the two settlement lists, other income and
// expense, their dialogs and choosers.
void registerFinanceScreens();
