#pragma once

#include <QString>

#include <vector>

// What to print: (position, copies) pairs from a print range such as
// "1,2:3,1:=12" (position = record index + 1, whatever the view's order),
// and the cut number for the cutting simulator. No tasks: everything the
// table shows.
struct TPrintTask
{
    qint32 Position = 0;
    qint32 Copies = 0;
};

class TPrintTasks
{
public:
    // Replaces the tasks by the range's entries that name a record (1 to
    // maxRecId) and at least one copy.
    void ParseData(const QString& data, int maxRecId);

    const std::vector<TPrintTask>& Tasks() const { return FTasks; }
    int Count() const { return static_cast<int>(FTasks.size()); }
    bool IsEmpty() const { return FTasks.empty(); }
    void Clear() { FTasks.clear(); }
    void Add(qint32 position, qint32 copies) { FTasks.push_back({position, copies}); }

    qint32 SimulationCutID() const { return FSimulationCutID; }
    void SetSimulationCutID(qint32 id) { FSimulationCutID = id; }

private:
    std::vector<TPrintTask> FTasks;
    qint32 FSimulationCutID = 0;
};
