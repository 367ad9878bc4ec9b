#include "monitor/TaskReader_win.h"

#include "monitor/TaskService_win.h"
#include "win32/FolderWalk.h"
#include "win32/SystemError.h"
#include "win32/WideText.h"
#include "win32/Wow64.h"

namespace pellaro {

namespace {

VARIANT Index(LONG i) {
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = i;
    return index;
}

// The names of the files in a task folder, or below it with `recursive`,
// as task paths.
std::vector<std::string> TaskFilesIn(const std::string& folderPath, bool recursive) {
    std::vector<std::string> paths;
    FsRedirectionOff redirectionOff;
    WalkFolder(TasksFolder() + folderPath, recursive, [&](const FolderEntry& entry) {
        if (!entry.IsFolder()) paths.push_back(folderPath + "\\" + entry.relative);
        return true;
    });
    return paths;
}

std::string UnreadText(const std::string& path, const std::string& problem) {
    return "Unable to read the task " + path + (problem.empty() ? "" : " (" + problem + ")");
}

}  // namespace

// One read through the scheduler: its folders from the root down, each
// folder's tasks.
class TaskReader::Visit {
public:
    Visit(TaskReader& reader, const TaskService& scheduler, const TaskXmlParser& parser, TKLog* log,
          RecurringProblems* problems)
        : reader_(reader), scheduler_(scheduler), parser_(parser), log_(log), problems_(problems) {}

    void Folder(ITaskFolder* folder, const std::string& path, int depth) {
        ComPtr<IRegisteredTaskCollection> tasks;
        LONG count = 0;
        if (SUCCEEDED(folder->GetTasks(TASK_ENUM_HIDDEN, tasks.put())) &&
            SUCCEEDED(tasks->get_Count(&count))) {
            for (LONG i = 1; i <= count; ++i) {
                ComPtr<IRegisteredTask> task;
                Bstr name;
                if (SUCCEEDED(tasks->get_Item(Index(i), task.put())) &&
                    SUCCEEDED(task->get_Name(name.out()))) {
                    Task(path + "\\" + Narrow(name.Text()), task.get());
                }
            }
        } else {
            // Wine lists no tasks: the folder's files, each one the
            // scheduler knows.
            for (const std::string& taskPath : TaskFilesIn(path, false)) {
                ComPtr<IRegisteredTask> task;
                if (SUCCEEDED(folder->GetTask(Bstr(TaskName(taskPath)).get(), task.put()))) {
                    Task(taskPath, task.get());
                }
            }
        }
        if (depth >= kMaxFolderDepth) return;
        ComPtr<ITaskFolderCollection> folders;
        if (FAILED(folder->GetFolders(0, folders.put())) || FAILED(folders->get_Count(&count))) {
            LogProblem(log_, problems_,
                       "Unable to list the task folders of " + (path.empty() ? "\\" : path));
            return;
        }
        for (LONG i = 1; i <= count; ++i) {
            ComPtr<ITaskFolder> subfolder;
            Bstr name;
            if (SUCCEEDED(folders->get_Item(Index(i), subfolder.put())) &&
                SUCCEEDED(subfolder->get_Name(name.out()))) {
                Folder(subfolder.get(), path + "\\" + Narrow(name.Text()), depth + 1);
            }
        }
    }

    void Task(const std::string& path, IRegisteredTask* task) {
        std::string problem;
        std::optional<TaskDefinition> definition = scheduler_.Definition(
            path, task,
            [&](const std::wstring& text, std::string* why) {
                return reader_.Parse(path, text, parser_, why);
            },
            &problem);
        if (definition) {
            reader_.Take(path, std::move(*definition));
        } else {
            LogProblem(log_, problems_, UnreadText(path, problem));
        }
    }

private:
    TaskReader& reader_;
    const TaskService& scheduler_;
    const TaskXmlParser& parser_;
    TKLog* log_;
    RecurringProblems* problems_;
};

std::vector<ReadTask> TaskReader::ReadAll(TKLog* log, RecurringProblems* problems) {
    read_.clear();
    seen_.clear();
    const TaskService scheduler;
    const TaskXmlParser parser;
    ComPtr<ITaskFolder> root;
    HRESULT status = scheduler.Status();
    if (SUCCEEDED(status)) status = scheduler.Service()->GetFolder(Bstr(L"\\").get(), root.put());
    if (SUCCEEDED(status)) {
        Visit(*this, scheduler, parser, log, problems).Folder(root.get(), "", 0);
    } else {
        LogProblem(log, problems,
                   Win32Error("Unable to reach the Task Scheduler, reading the task files",
                              static_cast<DWORD>(status))
                       .what());
        for (const std::string& path : TaskFilesIn("", true)) {
            std::string problem;
            std::optional<std::wstring> text = TaskFileText(path);
            std::optional<TaskFacts> facts =
                text ? Parse(path, *text, parser, &problem) : std::nullopt;
            if (facts) {
                Take(path, {std::move(*text), std::move(*facts)});
            } else {
                LogProblem(log, problems, UnreadText(path, problem));
            }
        }
    }
    parsed_ = std::move(seen_);
    return std::move(read_);
}

std::optional<TaskFacts> TaskReader::Parse(const std::string& path, const std::wstring& text,
                                           const TaskXmlParser& parser,
                                           std::string* problem) const {
    const auto earlier = parsed_.find(path);
    if (earlier != parsed_.end() && earlier->second.text == text) return earlier->second.facts;
    return parser.Parse(text, problem);
}

void TaskReader::Take(const std::string& path, TaskDefinition definition) {
    read_.push_back({path, definition.facts});
    seen_[path] = std::move(definition);
}

}  // namespace pellaro
