/*
 * Installs a per-frame task that pumps the event manager each frame and then runs an optional
 * callback. It adds itself to the given task list when made and removes itself when destroyed, so
 * deleting the returned object also unhooks it.
 */
#include "game/show/event/EventTrigger.h"

#include "game/base/event/EventManager.h"
#include "platform/TaskList.h"

namespace KEvent {

EventTrigger::EventTrigger(TTaskList* tasks, std::function<void()> afterEvents)
    : TAnimTask(nullptr), mTasks(tasks), mAfterEvents(std::move(afterEvents))
{
    SetPerFrame(true);
    if (mTasks)
        mTasks->Add(this);
}

EventTrigger::~EventTrigger()
{
    if (mTasks)
        mTasks->Remove(this);
}

bool EventTrigger::Update()
{
    if (EventManager* manager = EventManager::Instance())
        manager->Update();
    if (mAfterEvents)
        mAfterEvents();
    return true;
}

EventTrigger* InstallEventTrigger(TTaskList& tasks, std::function<void()> afterEvents)
{
    return new EventTrigger(&tasks, std::move(afterEvents));
}

} // namespace KEvent
