#pragma once
// Registers the screens of the sales folder with the screen registry.
void registerSalesScreens();

class Dataset;
// A shared dataset of the sales screens' own tables (the tender types zffs, the shifts syjb),
// made once with the data module under its name and closed with its connection.
Dataset *salesDataset(const char *name, const char *table);
